/*
 * Derives everything the tool adapts to a sensor from its hardware reply. ParseHardwareReply
 * splits the bytes into words, HardwareReplyFault judges them, and SelectProfile finds the row for
 * family and model, whose group decides the control settings. TakeHardwareWords and TakeProfile
 * then copy the reply and the profile into the shared ProfileState. TakeProfile has to run last,
 * since both write maxPixel and only the profile's value has passed the table of known
 * resolutions.
 */
#include "core/profile_table.h"

#include "core/firmware_versions.h"
#include "core/frame_codec.h"

namespace profiles {

namespace {

enum class Group { None, G1, G2, G3, G4, G5, G6, G7 };

// One sensor model: its information text, two display settings and the group through which it
// shares control settings with similar models.
struct Row {
    std::uint16_t family;
    std::uint16_t modelCode; // 0: any code of the family not listed
    Group group;
    std::array<const char*, 4> lines;
    int objective; // -1: not changed
    int lengthDigits;
};

// Family and model code together form the key. Only family 2 has a row with model code 0, so an
// unlisted model of family 1 or 4 finds no row.
const Row kRows[] = {
    {1,
     20150,
     Group::G1,
     {"------- KORVA-QZ-A7-PUL2 -------- ", "2084-subpixel;  resolution 7.5\u00b5m",
      "reference-distance = 50mm", "working-range = +/- 7.5mm"},
     -1,
     2},
    {1,
     20130,
     Group::G2,
     {"-------- KORVA-QZ-B4-PUL2 --------", "2048-subpixel; resolution 15\u00b5m",
      "reference-distance = 120mm", "working-range = +/- 15mm"},
     -1,
     -1},
    {1,
     11008,
     Group::G3,
     {"-------- KORVA-DUO-F2-KN-R5 --------", "8192-subpixel;  resolution = +/- 0.125\u00b5m",
      "working range = 1.0 mm, ", "reference-distance = 75 mm"},
     8,
     4},
    {1,
     11006,
     Group::G3,
     {"-------- KORVA-DUO-F2-KN-R4 --------", "8192-subpixel;  resolution = +/- 0.188\u00b5m",
      "working range = 1.5 mm, ", "reference-distance = 75 mm"},
     6,
     4},
    {1,
     11004,
     Group::G3,
     {"-------- KORVA-DUO-F2-KN-R3 --------", "8192-subpixel;  resolution = +/- 0.250\u00b5m",
      "working range = 2.0 mm, ", "reference-distance = 75 mm"},
     4,
     4},
    {1,
     11002,
     Group::G3,
     {"-------- KORVA-DUO-F2-KN-R2 --------", "8192-subpixel;  resolution = +/- 0.5\u00b5m",
      "working range = 4.0 mm, ", "reference-distance = 75 mm"},
     2,
     4},
    {1,
     11001,
     Group::G3,
     {"-------- KORVA-DUO-F2-KN-R1 --------", "8192-subpixel;  resolution = +/- 1.0\u00b5m",
      "working range = 8.0 mm, ", "reference-distance = 90 mm"},
     1,
     3},
    {2,
     12012,
     Group::G4,
     {"-------- KORVA-DUO-F2-W1 --------", "4800-subpixel;  resolution = +/- 25\u00b5m",
      "working area = +/- 600mm, ", "at reference-distance = 1000mm"},
     8,
     1},
    {2,
     12016,
     Group::G4,
     {"-------- KORVA-DUO-F2-W2 --------", "5000-subpixel;  resolution = +/- 20\u00b5m",
      "working area = +/- 450mm, ", "at reference-distance = 1000mm"},
     8,
     1},
    {2,
     12025,
     Group::G4,
     {"-------- KORVA-DUO-F2-W3 --------", "6400-subpixel;  resolution = +/- 0.2mm",
      "working area = +/- 600mm, ", "at reference-distance = 1500mm"},
     6,
     1},
    {2,
     12035,
     Group::G4,
     {"-------- KORVA-DUO-F2-W4 --------", "7400-subpixel;  resolution = +/- 0.1mm",
      "working area = +/- 350mm, ", "at reference-distance = 1000mm"},
     4,
     1},
    {2,
     12050,
     Group::G4,
     {"-------- KORVA-DUO-F2-W5 --------", "8192-subpixel;  resolution = +/- 65\u00b5m",
      "working area = +/- 250mm, ", "at reference-distance = 500mm"},
     2,
     1},
    {2,
     0,
     Group::G4,
     {"-------- KORVA-DUO-F2-WQ --------", "8192-subpixel;  resolution = +/- x.x ",
      "working area = +/- xxx, ", "at reference-distance = 1000mm"},
     1,
     1},
    {4,
     20100,
     Group::G5,
     {"KORVA-QZ-E5", "2048-subpixel, resolution = +/- 5\u00b5m", "reference-distance = 33mm",
      "working-range = +/- 5.0mm"},
     -1,
     2},
    {4,
     20200,
     Group::G6,
     {"KORVA-QZ-E6", "2048-subpixel, resolution = +/- 10\u00b5m", "reference-distance = 55mm",
      "working-range = +/- 10.0mm"},
     -1,
     2},
    {4,
     20400,
     Group::G6,
     {"KORVA-QZ-E8", "2048-subpixel, resolution = +/- 20\u00b5m", "reference-distance = 100mm",
      "working-range = +/- 20.0mm"},
     -1,
     2},
    {4,
     10528,
     Group::G7,
     {"-------- KORVA-DUO-F1-KN-R5 --------", "4096-subpixel;  resolution = +/- 0.2 \u00b5m",
      "working range = 0.75 mm, ", "reference-distance = 75 mm"},
     8,
     4},
    {4,
     10526,
     Group::G7,
     {"-------- KORVA-DUO-F1-KN-R4 --------", "4096-subpixel;  resolution = +/- 0.3 \u00b5m",
      "working range = 1.25 mm, ", "reference-distance = 75 mm"},
     6,
     4},
    {4,
     10524,
     Group::G7,
     {"-------- KORVA-DUO-F1-KN-R3 --------", "4096-subpixel;  resolution = +/- 0.4 \u00b5m",
      "working range = 1.5 mm, ", "reference-distance = 75 mm"},
     4,
     4},
    {4,
     10522,
     Group::G7,
     {"-------- KORVA-DUO-F1-KN-R2 --------", "4096-subpixel;  resolution = +/- 0.8 \u00b5m",
      "working range = 3.0 mm, ", "reference-distance = 75 mm"},
     2,
     3},
    {4,
     10521,
     Group::G7,
     {"-------- KORVA-DUO-F1-KN-R1 --------", "4096-subpixel;  resolution = +/- 1.6 \u00b5m",
      "working range = 6.0 mm, ", "reference-distance = 90 mm"},
     1,
     4},
};

// ApplyGroup picks these by index: 0 for G1, 1 for G3, 2 for G4, 3 for G5 and G6, 4 for G7.
// Inserting a list in the middle would shift the others.
const std::vector<std::string> kExtInputLists[5] = {
    {"NOT USED", "TRIGG-IN0 L/H", "TRIGG-IN0 HIGH", "SAVE-VTHD->RAM", "OUTPUT WIDTH"},
    {"NOT USED", "TRIGG-IN0 L/H", "TRIGG-IN0 HIGH", "SAVE-VTHD->RAM", "OUTPUT WIDTH", "LASER ON - IN0 HI"},
    {"NOT USED", "TRIGG-IN0 L/H", "TRIGG-IN0 HIGH", "SAVE-VTHD->EE", "OUTPUT WIDTH", "LASER ON - IN0 HI"},
    {"TEACH/RESET", "TRIGG-IN0 H/L", "TRIGG-IN0 LOW", "SAVE-VTHD->RAM", "OUTPUT WIDTH"},
    {"NOT USED", "TRIGG-IN0 L/H", "TRIGG-IN0 HIGH", "SAVE-VTHD->EE", "OUTPUT WIDTH"},
};
const std::vector<std::string> kRs232LowHigh = {"STATIC (REC)", "TRIG-IN0 L/H (REC)", "TRIG-IN0 L/H (3-BYTE)",
                                                "CONTINUOUS (3-BYTE)"};
const std::vector<std::string> kRs232HighLow = {"STATIC (REC)", "TRIG-IN0 H/L (REC)", "TRIG-IN0 H/L (3-BYTE)",
                                                "CONTINUOUS (3-BYTE)"};

// An exact match wins wherever it stands in the table; the catch-all row is only remembered until
// the loop ends. Family 2 with code 12012 gets its own row, with code 12099 the one of code 0. The
// result is nullptr if the family has neither.
const Row* FindRow(std::uint16_t family, std::uint16_t modelCode) {
    const Row* fallback = nullptr;
    for (const Row& row : kRows) {
        if (row.family != family)
            continue;
        if (row.modelCode == modelCode)
            return &row;
        if (row.modelCode == 0)
            fallback = &row;
    }
    return fallback;
}

ControlSetting Enabled() {
    return {std::nullopt, false, std::nullopt};
}
// The three parts of a setting are a value to put in, whether the control is dimmed, and a lower
// limit. Here the control is fixed at the value and gives no limit, so TakeProfile takes no
// exposure minimum from it.
ControlSetting ValueDimmed(int value) {
    return {value, true, std::nullopt};
}
ControlSetting EnabledMin(int minimum) {
    return {std::nullopt, false, minimum};
}

// Writes only what the group determines; the rest of the profile keeps what it held. G2, for
// example, sets no input list, power mode or exposure, and these stay as the Profile came in.
void ApplyGroup(Group group, std::uint16_t firmware, Profile& p) {
    const bool powerControl = firmware >= kFirmwarePowerControl;
    // Set ahead of the switch for all groups; only None takes it back.
    p.ccdSwitchDimmed = true;
    switch (group) {
    case Group::G1:
        p.extInputItems = kExtInputLists[0];
        p.hardwareMode = Enabled();
        p.powerMode = ValueDimmed(0);
        p.integrationTime = ValueDimmed(5);
        p.toleranceDigits = 1;
        p.lengthResolutionCode = 1;
        break;
    case Group::G2:
        p.hardwareMode = Enabled();
        p.lengthResolutionCode = 1;
        break;
    case Group::G3:
    case Group::G4:
        // G3 and G4 share this branch and differ in three places: the input list, the shortest
        // exposure (5 or 3) and the tolerance digits (3 or 1).
        p.extInputItems = kExtInputLists[group == Group::G3 ? 1 : 2];
        p.rs232Items = kRs232LowHigh;
        p.hardwareMode = Enabled();
        p.powerMode = ValueDimmed(0);
        p.integrationTime = EnabledMin(group == Group::G3 ? 5 : 3);
        p.curveSwitch = ValueDimmed(2);
        p.toleranceDigits = group == Group::G3 ? 3 : 1;
        p.lengthResolutionCode = 4;
        break;
    case Group::G5:
    case Group::G6:
        p.extInputItems = kExtInputLists[3];
        // With older firmware the RS-232 list is not set, and the three settings below are dimmed
        // instead of offered.
        if (powerControl)
            p.rs232Items = kRs232HighLow;
        // The older firmware's setting has neither value nor minimum: the control is dimmed and
        // its content left alone.
        p.hardwareMode = powerControl ? Enabled() : ControlSetting{std::nullopt, true, std::nullopt};
        p.powerMode = powerControl ? Enabled() : ValueDimmed(0);
        p.integrationTime = powerControl ? EnabledMin(2) : ValueDimmed(2);
        p.toleranceDigits = 1;
        p.lengthResolutionCode = 3;
        p.lamp2Dimmed = true;
        // Only G6 depends on the firmware here; for G5 the result is false with any version.
        p.internalTriggerDimmed = group == Group::G6 && firmware < kFirmwareInternalTrigger;
        break;
    case Group::G7:
        p.extInputItems = kExtInputLists[4];
        if (powerControl)
            p.rs232Items = kRs232LowHigh;
        p.hardwareMode = powerControl ? Enabled() : ControlSetting{std::nullopt, true, std::nullopt};
        p.powerMode = ValueDimmed(0);
        p.integrationTime = powerControl ? EnabledMin(1) : ValueDimmed(2);
        p.curveSwitch = ValueDimmed(2);
        p.toleranceDigits = 3;
        p.lengthResolutionCode = 4;
        break;
    case Group::None:
        p.ccdSwitchDimmed = false;
        break;
    }
}

} // namespace

// Reads 13 words and judges none of them, so HardwareReplyFault has to be asked before the values
// are relied on. The buffer must hold all 13 words.
HardwareInfo ParseHardwareReply(const std::uint8_t* frameBytes) {
    HardwareInfo info;
    for (int w = 0; w < 13; ++w)
        info.words[static_cast<std::size_t>(w)] = frame::WordAt(frameBytes, w);
    info.replyCode = info.words[1];
    info.family = info.words[2];
    info.maxPixel = info.words[6];
    info.rangeWord = info.words[7];
    info.firmwareVersion = info.words[10];
    info.modelCode = info.words[11];
    info.scaleWord = info.words[12];
    return info;
}

// The order of the checks matters: if word 0 is not the sync word, the other words are misplaced
// too, and a message about reply code or family would mislead. The result is the text of the first
// fault, or nullopt when the three checks pass.
std::optional<std::string> HardwareReplyFault(const HardwareInfo& info) {
    if (info.words[0] != frame::kSyncWord)
        return "the hardware reply is not aligned on its words (word 0 is " + std::to_string(info.words[0]) +
               ", not the sync word 170)";
    if (info.replyCode != 10)
        return "the hardware reply has the reply code " + std::to_string(info.replyCode) + ", not 10";
    if (info.family != 1 && info.family != 2 && info.family != 4)
        return "the hardware reply names the family " + std::to_string(info.family) +
               ", which no sensor profile knows";
    return std::nullopt;
}

// Only listed resolutions have a step; nothing is interpolated. 4096 gives 16, which makes 4096 /
// 16 = 256 points, while 3000 gives 0, the sign for "unknown" that SelectProfile replaces.
int VideoPointStep(std::uint16_t maxPixel) {
    static const std::pair<std::uint16_t, int> steps[] = {
        {256, 1},   {512, 2},   {768, 3},   {1024, 4},  {1180, 5},  {1280, 5},
        {1536, 6},  {2048, 8},  {2360, 10}, {2560, 10}, {3072, 12}, {4096, 16},
        {4720, 18}, {5120, 18}, {6144, 24}, {8192, 32}, {16384, 32}};
    for (auto [pixels, step] : steps)
        if (pixels == maxPixel)
            return step;
    return 0;
}

// Builds the profile from the reply alone, except that `lengthResolutionCode` stands in when the
// sensor's group sets no code of its own. It changes no shared state; TakeProfile does that.
Profile SelectProfile(const HardwareInfo& info, std::uint16_t lengthResolutionCode) {
    Profile p;
    p.videoAxisMax = info.maxPixel;
    p.maxPixel = info.maxPixel;
    p.pointStep = VideoPointStep(info.maxPixel);
    // An unknown resolution falls back to 1024 pixels with step 4, again 256 points. videoAxisMax
    // was set before and keeps the reported number.
    if (p.pointStep == 0) {
        p.pointStep = 4;
        p.maxPixel = 1024;
    }

    const bool knownFamily = info.family == 1 || info.family == 2 || info.family == 4;
    // This early return passes over the line that sets sendEnabled, and the group settings too.
    // The evaluation window is fixed at 1 to 2048 here, whatever maxPixel is.
    if (!knownFamily) {
        const std::string blanks(25, ' ');
        p.infoBox = std::array<std::string, 4>{"No information avialable!", blanks, blanks, blanks};
        p.evalWindowMin = 1;
        p.evalWindowMax = 2048;
        p.videoFullScale = 1024;
        p.videoPointCount = 256;
        return p;
    }

    // Without a row the information box, the digits and the control settings stay as they were;
    // the scales further down are still worked out.
    if (const Row* row = FindRow(info.family, info.modelCode)) {
        p.infoBox = std::array<std::string, 4>{row->lines[0], row->lines[1], row->lines[2], row->lines[3]};
        if (row->objective >= 0)
            p.objective = row->objective;
        if (row->lengthDigits >= 0)
            p.lengthDigits = row->lengthDigits;
        ApplyGroup(row->group, info.firmwareVersion, p);
    }

    // With one of these codes the evaluation window covers the whole sensor. With any other it
    // stays unset, and TakeProfile then leaves the previous window in the state.
    const std::uint16_t code = p.lengthResolutionCode.value_or(lengthResolutionCode);
    if (code == 1 || code == 3 || code == 4) {
        p.evalWindowMin = 1;
        p.evalWindowMax = p.maxPixel;
    }
    // The families differ in what an unexpected scale word means: for family 4 all but 256 give
    // 1024, for the others all but 1024 give 256. A scale word of 0 thus gives 1024 in family 4
    // and 256 in family 1.
    if (info.family == 4)
        p.videoFullScale = info.scaleWord == 256 ? 256 : 1024;
    else
        p.videoFullScale = info.scaleWord == 1024 ? 1024 : 256;
    p.videoPointCount = info.family == 2 ? 512 : 256;
    p.familyPointStep = info.family == 2 ? 16 : 0;
    p.sendEnabled = true;
    return p;
}

void TakeHardwareWords(ProfileState& state, const HardwareInfo& info) {
    for (std::size_t word = 0; word < 13; ++word)
        state.hardwareWords[word] = info.words[word];
    state.hardwareFamily = info.family;
    // This is the number as reported. For an unlisted resolution such as 3000, TakeProfile
    // replaces it with 1024.
    state.maxPixel = info.maxPixel;
    state.rangeWord = info.rangeWord;
    state.firmwareVersion = info.firmwareVersion;
    state.modelCode = info.modelCode;
    state.scaleWord = info.scaleWord;
}

// Optional parts that the profile leaves empty do not overwrite the state. The length resolution
// code kept this way can serve as the second argument of a later SelectProfile.
void TakeProfile(ProfileState& state, const Profile& p) {
    state.maxPixel = p.maxPixel;
    // The minimum is an int in the profile; the groups set 1 to 5, so the cast to 16 bits loses
    // nothing.
    if (p.integrationTime.minimum)
        state.integrationTimeMinimum = static_cast<std::uint16_t>(*p.integrationTime.minimum);
    if (p.lengthResolutionCode)
        state.lengthResolutionCode = *p.lengthResolutionCode;
    if (p.evalWindowMin)
        state.evalWindowMin = *p.evalWindowMin;
    if (p.evalWindowMax)
        state.evalWindowMax = *p.evalWindowMax;
    state.videoFullScale = p.videoFullScale;
    state.videoPointCount = p.videoPointCount;
}

} // namespace profiles
