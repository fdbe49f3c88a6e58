// What the live displays show, computed from the measurement, the parameter set and the sensor profile:
// plain functions without any user interface, so that every rule can be checked on its own.
#pragma once
#include <cstdint>
#include <string>

#include "core/measurement.h"
#include "core/parameter_set.h"
#include "core/profile.h"

namespace display {

constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kDarkGreen = 0x008000;
constexpr std::uint32_t kGreen = 0x00FF00;
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kTriggerAbove = 0xC0C0C0; // trigger-pixel count above Trigger-Pixel
constexpr std::uint32_t kTriggerBelow = 0xE0E0E0;

constexpr int kRollSamples = 100;
constexpr int kRollTraces = 6;
constexpr int kRollValues = kRollSamples * kRollTraces;
// The chart shows exactly the samples handed to it: one more point would keep a stale sample at the left.
constexpr int kRollPointsPerScreen = kRollSamples;
// Trace colours of the roll graph: upper and lower limit, set point, measured value, traces 5 and 6.
constexpr std::uint32_t kRollTraceColors[kRollTraces] = {kDarkGreen, kDarkGreen, kBlack, kRed, kRed, kRed};

constexpr int kVideoBlockWords = 64;
constexpr int kVideoBlockBytes = 2 * kVideoBlockWords;
constexpr int kRawLinePoints = 256; // the RAW toggle always fills this many entries

// Copies the 16 words of a run reply into the measurement values; word 5, the sensor's set point, goes to
// *teachValue. Nothing is validated.
MeasurementValues DecodeRunWords(const std::uint16_t* words, std::uint16_t* teachValue);

// The pixel the evaluation looks at: mode 0 the left edge, 1 the right edge, else the centre (1 when an
// edge is missing).
int EvaluationPosition(std::uint16_t evalMode, std::uint16_t leftEdge, std::uint16_t rightEdge);

struct Tolerances {
    int upper = 0;
    int lower = 0;
};
// The sensor's reported tolerance replaces both parameter tolerances when the housing keys (Hardware-Mode
// 1 or 3) or a tolerance mode set them.
Tolerances EffectiveTolerances(std::uint16_t hardwareMode, std::uint16_t toleranceMode,
                               std::uint16_t reportedTolerance, std::uint16_t upperTolerance,
                               std::uint16_t lowerTolerance);

struct Limits {
    int upper = 0;
    int lower = 0;
};
Limits ToleranceLimits(std::uint16_t teachValue, Tolerances tolerances);
// The limits as the colour test and the roll graph use them: inside 1 .. MaxPixel - 1.
Limits ClampLimits(Limits limits, std::uint16_t maxPixel);
// Red when the value lies outside the (clamped) limits, dark green otherwise.
std::uint32_t LimitColour(std::uint16_t measValue, Limits clamped);

// Micrometres per pixel x 1024 in force: the width slope in width mode (Eval-Mode 2).
std::uint32_t SlopeFor(std::uint16_t evalMode, std::uint32_t umSlope, std::uint32_t umSlopeWidth);
// A tolerance in pixels as millimetres, with the slope in force for the set's Eval-Mode: what the two
// tolerance length displays show, whoever writes them.
double ToleranceLength(const params::ParameterSet& set, int tolerance);
// The length count in millimetres: LengthResolutionCode 4 counts tenths of micrometres.
double LengthValue(std::uint32_t measLength, std::uint16_t lengthResolutionCode);

// Value of the analog-output display by Analog-Out-Mode (mode 3: the signed span of the extremes).
int AnalogOutputValue(std::uint16_t analogOutMode, std::uint16_t measValue, std::uint16_t heldMaximum,
                      std::uint16_t heldMinimum);

struct Lamps {
    bool first = false;
    bool second = false;
};
Lamps OutputLamps(std::uint16_t outputState);

std::uint32_t TriggerPixelColour(std::uint16_t triggerPixelCount, std::uint16_t triggerPixel);

// The evaluation cursor's pixel: inside the evaluation window, then inside 1 .. MaxPixel.
int LimitEvaluationCursor(int position, std::uint16_t evalWindowMin, std::uint16_t evalWindowMax,
                          std::uint16_t maxPixel);

// A stretch of the pixel line, from x1 to x2.
struct Span {
    int x1 = 0;
    int x2 = 0;
    friend bool operator==(const Span&, const Span&) = default;
};

// The red bar over the object's shadow; false when no edge was found.
bool ShadowBar(const MeasurementValues& m, std::uint16_t evalWindowMax, Span* bar);

// The green tolerance bands: one around the set point, or in width mode one at each edge of an object of
// nominal width Teach-Value centred on the evaluation position (none when no edge was found).
struct Bands {
    int count = 0;
    Span band[2];
};
Bands ToleranceBands(std::uint16_t evalMode, std::uint16_t edgeCount, int position, std::uint16_t teachValue,
                     Tolerances tolerances);

// The roll graph's y range while ZOOM is on: around the set point, widened to keep the measured value in
// sight, inside 1 .. MaxPixel - 1.
struct ZoomRange {
    int bottom = 0;
    int top = 0;
    friend bool operator==(const ZoomRange&, const ZoomRange&) = default;
};
ZoomRange RollZoomRange(std::uint16_t teachValue, Tolerances tolerances, std::uint16_t measValue,
                        std::uint16_t maxPixel);

// Values of roll-graph traces 5 and 6 by Analog-Out-Mode.
struct ExtraTraces {
    int trace5 = 0;
    int trace6 = 0;
    friend bool operator==(const ExtraTraces&, const ExtraTraces&) = default;
};
ExtraTraces RollExtraTraces(std::uint16_t analogOutMode, std::uint16_t measValue, std::uint16_t heldMaximum,
                            std::uint16_t heldMinimum, std::uint16_t maxPixel);

// Drops the oldest of the 100 samples of six values and appends `sample` as the newest.
void PushRollSample(double* history, const double* sample);

// Everything ShowMeasurement and PlotRollGraph derive from one measurement.
struct MeasurementView {
    Tolerances tolerances;
    Limits limits;  // as computed
    Limits clamped; // for the colour test and the roll graph
    std::uint32_t limitColour = kDarkGreen;
    double length = 0.0;
    double upperToleranceLength = 0.0;
    double lowerToleranceLength = 0.0;
    int analogOutput = 0;
    int cursor = 1; // evaluation position, limited to the window and the pixel line
    bool hasShadow = false;
    Span shadow;
    Bands bands;
    ZoomRange zoom;
    double rollSample[kRollTraces] = {};
};
MeasurementView DeriveMeasurementView(const MeasurementValues& m, const params::ParameterSet& set,
                                      const ProfileState& profile);

// Video: blocks per profile, the StatusLine text while a block is awaited, the threshold lines.
int VideoBlockCount(std::uint16_t videoPointCount);
std::string BlockWaitingText(std::uint16_t start);
// The 64 big-endian words of a block answer into target[0..63].
void StoreBlockWords(const std::uint8_t* bytes, std::uint16_t* target);
// The AUTO preview: profile[i] x t / 100 for the first `count` entries, at most `fullScale` (the top of the
// graph) for thresholds above 100.
void FillThresholdPreview(std::uint16_t* preview, const std::uint16_t* profile, int count, std::uint16_t t,
                          std::uint16_t fullScale);

// The top of the VideoGraph's y axis: the full scale, or room above the threshold line's highest point when
// that reaches the full scale (a slider value above 100), so that the line stays inside the graph.
double VideoAxisTop(std::uint16_t fullScale, const std::uint16_t* line, int count);

// RAW on: the first 256 entries of the fixed line and of the preview become flat lines at the heights of
// Video-Thd-Fix and Video-Thd-Auto.
void FillRawLines(std::uint16_t* fixedLine, std::uint16_t* preview, std::uint16_t fullScale,
                  std::uint16_t videoThdFix, std::uint16_t videoThdAuto);

} // namespace display
