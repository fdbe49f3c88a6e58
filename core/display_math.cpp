/*
 * Turns the words a sensor sends, together with its parameter set, into numbers, colours and spans
 * to draw. DecodeRunWords() unpacks one measurement, and DeriveMeasurementView() runs it through
 * the small functions above it in an order that matters, since limits need the tolerances and
 * bands need the cursor. The functions after it prepare video blocks, threshold lines and the
 * axis. Nothing here keeps state: results are returned or written to buffers the caller owns and
 * sizes.
 */
#include "core/display_math.h"

#include "core/frame_codec.h"

#include <algorithm>

namespace display {

// `w` must hold at least 16 words. The teach value leaves through `teachValue`, which must not be
// null, and not through the result.
MeasurementValues DecodeRunWords(const std::uint16_t* w, std::uint16_t* teachValue) {
    MeasurementValues m;
    m.leftEdge = w[0];
    m.rightEdge = w[1];
    m.measValue = w[2];
    // The low word comes first: words 1000 and 2 give 1000 + 131072 = 132072. The unsigned factor
    // keeps the largest pair within 32 bits.
    m.measLength = static_cast<std::uint32_t>(w[3]) + 65536u * w[4];
    *teachValue = w[5];
    m.reportedTolerance = w[6];
    m.edgeCount = w[7];
    m.edgeSideA = w[8];
    m.edgeSideB = w[9];
    m.powerLevel = w[10];
    m.heldMaximum = w[11];
    m.heldMinimum = w[12];
    m.outputState = w[13];
    m.spareWord = w[14];
    m.triggerPixelCount = w[15];
    return m;
}

int EvaluationPosition(std::uint16_t evalMode, std::uint16_t leftEdge, std::uint16_t rightEdge) {
    if (evalMode == 0)
        return leftEdge;
    if (evalMode == 1)
        return rightEdge;
    // An edge of 0 counts as missing, and without both edges there is no centre, so 1 is returned.
    // Edges 101 and 204 give 152, the half dropped.
    if (leftEdge == 0 || rightEdge == 0)
        return 1;
    return (leftEdge + rightEdge) / 2;
}

Tolerances EffectiveTolerances(std::uint16_t hardwareMode, std::uint16_t toleranceMode,
                               std::uint16_t reportedTolerance, std::uint16_t upperTolerance,
                               std::uint16_t lowerTolerance) {
    // The same hardware modes dim the tolerance inputs in core/control_rules.cpp, so both tests
    // must change together. The one reported value then serves both sides.
    if (hardwareMode == 1 || hardwareMode == 3 || toleranceMode > 0)
        return {reportedTolerance, reportedTolerance};
    return {upperTolerance, lowerTolerance};
}

// The limits are signed, because the lower one can fall below zero: teach value 10 with tolerance
// 30 gives -20, which ClampLimits() raises to 1.
Limits ToleranceLimits(std::uint16_t teachValue, Tolerances tolerances) {
    return {teachValue + tolerances.upper, teachValue - tolerances.lower};
}

Limits ClampLimits(Limits limits, std::uint16_t maxPixel) {
    return {std::min(limits.upper, maxPixel - 1), std::max(limits.lower, 1)};
}

std::uint32_t LimitColour(std::uint16_t measValue, Limits clamped) {
    return measValue > clamped.upper || measValue < clamped.lower ? kRed : kDarkGreen;
}

std::uint32_t SlopeFor(std::uint16_t evalMode, std::uint32_t umSlope, std::uint32_t umSlopeWidth) {
    return evalMode == 2 ? umSlopeWidth : umSlope;
}

double ToleranceLength(const params::ParameterSet& set, int tolerance) {
    const std::uint32_t slope = SlopeFor(set.para0.evalMode, set.para1.umSlope, set.para1.umSlopeWidth);
    // The cast comes before the product so that slope times tolerance cannot overflow 32 bits; a
    // slope of 2048000 with tolerance 5 gives 10.0.
    return static_cast<double>(slope) * tolerance / 1024000.0;
}

double LengthValue(std::uint32_t measLength, std::uint16_t lengthResolutionCode) {
    return measLength / (lengthResolutionCode == 4 ? 10000.0 : 1000.0);
}

int AnalogOutputValue(std::uint16_t analogOutMode, std::uint16_t measValue, std::uint16_t heldMaximum,
                      std::uint16_t heldMinimum) {
    switch (analogOutMode) {
    case 1:
        return heldMaximum;
    case 2:
        return heldMinimum;
    case 3:
        return heldMaximum - heldMinimum;
    default:
        return measValue;
    }
}

Lamps OutputLamps(std::uint16_t outputState) {
    switch (outputState) {
    case 1:
        return {true, false};
    case 2:
        return {false, true};
    case 3:
        return {true, true};
    default:
        return {false, false};
    }
}

std::uint32_t TriggerPixelColour(std::uint16_t triggerPixelCount, std::uint16_t triggerPixel) {
    return triggerPixelCount > triggerPixel ? kTriggerAbove : kTriggerBelow;
}

int LimitEvaluationCursor(int position, std::uint16_t evalWindowMin, std::uint16_t evalWindowMax,
                          std::uint16_t maxPixel) {
    // Later steps win: the window is applied first and the pixel line last, so the result stays on
    // the line even when the window reaches past it. Position 0 with a window from 0 ends at 1.
    position = std::max<int>(position, evalWindowMin);
    position = std::min<int>(position, evalWindowMax);
    position = std::max(position, 1);
    return std::min<int>(position, maxPixel);
}

bool ShadowBar(const MeasurementValues& m, std::uint16_t evalWindowMax, Span* bar) {
    if (m.edgeCount == 0)
        return false;
    // A single edge gives a bar open to one side: it runs on to the window's end when side A is
    // below side B, otherwise, equal sides included, back to pixel 1.
    if (m.edgeCount >= 2)
        *bar = {m.leftEdge, m.rightEdge};
    else if (m.edgeSideA < m.edgeSideB)
        *bar = {m.leftEdge, evalWindowMax};
    else
        *bar = {1, m.leftEdge};
    return true;
}

Bands ToleranceBands(std::uint16_t evalMode, std::uint16_t edgeCount, int position, std::uint16_t teachValue,
                     Tolerances tolerances) {
    const int t = teachValue;
    const int u = tolerances.upper;
    const int l = tolerances.lower;
    Bands bands;
    if (evalMode != 2) {
        bands.count = 1;
        bands.band[0] = {t - l, t + u};
    } else if (edgeCount > 0) {
        // For a width each edge takes half: position 500, teach value 100, upper 20 and lower 10
        // give 440 to 455 and 545 to 560. The outer ends lie 120 apart and the inner ends 90,
        // which are the width limits.
        bands.count = 2;
        bands.band[0] = {position - t / 2 - u / 2, position - t / 2 + l / 2};
        bands.band[1] = {position + t / 2 - l / 2, position + t / 2 + u / 2};
    }
    return bands;
}

namespace {

// One side of the zoom range: `sign` +1 for the top, -1 for the bottom.
int ZoomSide(int teach, int tolerance, int measValue, int sign) {
    const bool narrow = tolerance < 40;
    // Teach value 1000 and tolerance 10 put the top at 1040, and a measured value of 1100 moves it
    // to 1160. Tolerance 50 puts it at 1100, and 1101 moves it to 1201.
    const int edge = teach + sign * (narrow ? 40 : 2 * tolerance);
    const bool beyond = sign > 0 ? measValue > edge : measValue < edge;
    return beyond ? measValue + sign * (narrow ? 60 : 100) : edge;
}

} // namespace

ZoomRange RollZoomRange(std::uint16_t teachValue, Tolerances tolerances, std::uint16_t measValue,
                        std::uint16_t maxPixel) {
    const int top = std::min(ZoomSide(teachValue, tolerances.upper, measValue, +1), maxPixel - 1);
    const int bottom = std::max(ZoomSide(teachValue, tolerances.lower, measValue, -1), 1);
    // A set point beyond the pixel line leaves nothing to zoom on: the whole line, never an inverted range.
    if (bottom >= top)
        return {1, std::max(maxPixel - 1, 2)};
    return {bottom, top};
}

ExtraTraces RollExtraTraces(std::uint16_t analogOutMode, std::uint16_t measValue, std::uint16_t heldMaximum,
                            std::uint16_t heldMinimum, std::uint16_t maxPixel) {
    switch (analogOutMode) {
    case 0:
        return {measValue, measValue};
    case 1:
        return {measValue, heldMaximum};
    case 2:
        // A held minimum at the last pixel is drawn at 1 instead: with 2048 pixels, 2047 becomes
        // 1.
        return {heldMinimum == maxPixel - 1 ? 1 : heldMinimum, measValue};
    case 3:
        return {heldMinimum, heldMaximum};
    default:
        return {maxPixel - 1, 1};
    }
}

void PushRollSample(double* history, const double* sample) {
    // The shift must come first, as it drops the oldest sample and frees the last slots for the
    // new one.
    std::copy(history + kRollTraces, history + kRollValues, history);
    std::copy(sample, sample + kRollTraces, history + kRollValues - kRollTraces);
}

MeasurementView DeriveMeasurementView(const MeasurementValues& m, const params::ParameterSet& set,
                                      const ProfileState& profile) {
    const params::Para0& p0 = set.para0;
    const params::Para1& p1 = set.para1;
    MeasurementView v;
    v.tolerances = EffectiveTolerances(p0.hardwareMode, p1.toleranceMode, m.reportedTolerance,
                                       p0.upperTolerance, p0.lowerTolerance);
    v.limits = ToleranceLimits(p0.teachValue, v.tolerances);
    v.clamped = ClampLimits(v.limits, profile.maxPixel);
    v.limitColour = LimitColour(m.measValue, v.clamped);
    v.length = LengthValue(m.measLength, profile.lengthResolutionCode);
    v.upperToleranceLength = ToleranceLength(set, v.tolerances.upper);
    v.lowerToleranceLength = ToleranceLength(set, v.tolerances.lower);
    v.analogOutput = AnalogOutputValue(p0.analogOutMode, m.measValue, m.heldMaximum, m.heldMinimum);
    v.cursor = LimitEvaluationCursor(EvaluationPosition(p0.evalMode, m.leftEdge, m.rightEdge),
                                     profile.evalWindowMin, profile.evalWindowMax, profile.maxPixel);
    v.hasShadow = ShadowBar(m, profile.evalWindowMax, &v.shadow);
    v.bands = ToleranceBands(p0.evalMode, m.edgeCount, v.cursor, p0.teachValue, v.tolerances);
    v.zoom = RollZoomRange(p0.teachValue, v.tolerances, m.measValue, profile.maxPixel);
    const ExtraTraces extra =
        RollExtraTraces(p0.analogOutMode, m.measValue, m.heldMaximum, m.heldMinimum, profile.maxPixel);
    const double sample[kRollTraces] = {
        static_cast<double>(v.clamped.upper), static_cast<double>(v.clamped.lower),
        static_cast<double>(p0.teachValue),   static_cast<double>(m.measValue),
        static_cast<double>(extra.trace5),    static_cast<double>(extra.trace6)};
    std::copy(sample, sample + kRollTraces, v.rollSample);
    return v;
}

int VideoBlockCount(std::uint16_t videoPointCount) {
    return videoPointCount == 256 ? 4 : 8;
}

std::string BlockWaitingText(std::uint16_t start) {
    std::string digit = "x";
    // A start off a block boundary, or past block 8, keeps the x.
    if (start % kVideoBlockWords == 0 && start / kVideoBlockWords <= 8)
        digit = std::to_string(start / kVideoBlockWords);
    return "Waiting for Data[64] Block " + digit + " ...";
}

void StoreBlockWords(const std::uint8_t* bytes, std::uint16_t* target) {
    for (int i = 0; i < kVideoBlockWords; ++i)
        target[i] = frame::WordAt(bytes, i);
}

void FillThresholdPreview(std::uint16_t* preview, const std::uint16_t* profile, int count, std::uint16_t t,
                          std::uint16_t fullScale) {
    // The product of two 16-bit values fits in 32 unsigned bits, and the cap comes before the
    // narrowing, so nothing wraps. With full scale 1023, 900 at 150 percent gives 1350 and is
    // stored as 1023.
    for (int i = 0; i < count; ++i)
        preview[i] = static_cast<std::uint16_t>(
            std::min<std::uint32_t>(static_cast<std::uint32_t>(profile[i]) * t / 100u, fullScale));
}

double VideoAxisTop(std::uint16_t fullScale, const std::uint16_t* line, int count) {
    // An empty line counts as 0, because max_element would return the end, which must not be read.
    const std::uint16_t highest = count > 0 ? *std::max_element(line, line + count) : 0;
    if (highest < fullScale)
        return fullScale;
    return highest + std::max(1.0, highest / 20.0); // five percent above the line
}

void FillRawLines(std::uint16_t* fixedLine, std::uint16_t* preview, std::uint16_t fullScale,
                  std::uint16_t videoThdFix, std::uint16_t videoThdAuto) {
    params::FillThresholdLine(fixedLine, kRawLinePoints, fullScale, videoThdFix);
    params::FillThresholdLine(preview, kRawLinePoints, fullScale, videoThdAuto);
    // Only the preview is capped here; the fixed line stays as FillThresholdLine() wrote it.
    for (int i = 0; i < kRawLinePoints; ++i)
        preview[i] = std::min(preview[i], fullScale);
}

} // namespace display
