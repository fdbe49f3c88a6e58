/*
 * Checks how a sensor's hardware reply becomes the settings of a profile. The first test runs raw
 * bytes through ParseHardwareReply; the profile tests skip the bytes, build a HardwareInfo with
 * Info and hand it to SelectProfile together with the length resolution code already in force.
 * That second argument is 0 except in one check that passes 4. An empty optional or list in the
 * returned Profile means that the earlier setting stays, so the tests look at what is absent as
 * closely as at what is set.
 */
#include "core/frame_codec.h"
#include "core/profile_table.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using profiles::HardwareInfo;
using profiles::Profile;
using profiles::SelectProfile;

// With the defaults, 4096 pixels give a video step of 16 and scale word 1024 gives full scale
// 1024. rangeWord and the raw words array are not filled here, so a check that depends on them has
// to go through the parser.
HardwareInfo Info(std::uint16_t family, std::uint16_t model, std::uint16_t firmware,
                  std::uint16_t maxPixel = 4096, std::uint16_t scale = 1024) {
    HardwareInfo info;
    info.replyCode = 10;
    info.family = family;
    info.modelCode = model;
    info.firmwareVersion = firmware;
    info.maxPixel = maxPixel;
    info.scaleWord = scale;
    return info;
}

TEST(HardwareReply, FieldsComeFromTheirWordsHighByteFirst) {
    std::uint8_t raw[36] = {};
    // The position decides the meaning: word 2 is the family, 6 the pixel count, 7 the range, 10
    // the firmware version, 11 the model code and 12 the scale. The last five of the 18 words stay
    // zero.
    const std::uint16_t words[13] = {0xAA, 10, 4, 3, 4, 5, 4096, 2000, 8, 9, 315, 10522, 1024};
    for (int i = 0; i < 13; ++i)
        frame::PutWord(raw, i, words[i]);
    const HardwareInfo info = profiles::ParseHardwareReply(raw);
    EXPECT_EQ(info.replyCode, 10);
    EXPECT_EQ(info.family, 4);
    EXPECT_EQ(info.maxPixel, 4096);
    EXPECT_EQ(info.rangeWord, 2000);
    EXPECT_EQ(info.firmwareVersion, 315);
    EXPECT_EQ(info.modelCode, 10522);
    EXPECT_EQ(info.scaleWord, 1024);
    // The raw words keep their frame index, counting the 0xAA word as number 0.
    EXPECT_EQ(info.words[9], 9);
}

TEST(VideoPointSteps, TableAndUnknownCounts) {
    // The step is a table lookup and not pixels / 256 throughout: 1180 and 1280 share step 5, 5120
    // gives 18 where the division gives 20, and 16384 stays at 32. A count that is not listed
    // returns 0, even 4095 right beside a listed one.
    const std::pair<int, int> cases[] = {{256, 1},   {512, 2},    {768, 3},   {1024, 4},  {1180, 5},
                                         {1280, 5},  {1536, 6},   {2048, 8},  {2360, 10}, {2560, 10},
                                         {3072, 12}, {4096, 16},  {4720, 18}, {5120, 18}, {6144, 24},
                                         {8192, 32}, {16384, 32}, {1000, 0},  {0, 0},     {4095, 0}};
    for (auto [pixels, step] : cases)
        EXPECT_EQ(profiles::VideoPointStep(static_cast<std::uint16_t>(pixels)), step) << pixels;
}

TEST(Profiles, DuoF1R2WithFirmware315) {
    const Profile p = SelectProfile(Info(4, 10522, 315, 4096, 1024), 0);
    ASSERT_TRUE(p.infoBox);
    EXPECT_EQ((*p.infoBox)[0], "-------- KORVA-DUO-F1-KN-R2 --------");
    EXPECT_EQ((*p.infoBox)[1], "4096-subpixel;  resolution = +/- 0.8 \u00b5m");
    EXPECT_EQ((*p.infoBox)[2], "working range = 3.0 mm, ");
    EXPECT_EQ(p.objective, 2);
    EXPECT_EQ(p.lengthDigits, 3);
    EXPECT_EQ(p.toleranceDigits, 3);
    ASSERT_EQ(p.rs232Items.size(), 4u);
    EXPECT_EQ(p.rs232Items[1], "TRIG-IN0 L/H (REC)");
    EXPECT_EQ(p.integrationTime.minimum, 1);
    EXPECT_EQ(p.integrationTime.dimmed, false);
    EXPECT_EQ(p.curveSwitch.value, 2);
    EXPECT_EQ(p.curveSwitch.dimmed, true);
    EXPECT_EQ(p.lengthResolutionCode, 4);
    EXPECT_EQ(p.evalWindowMin, 1);
    EXPECT_EQ(p.evalWindowMax, 4096);
    EXPECT_EQ(p.videoFullScale, 1024);
    EXPECT_EQ(p.videoPointCount, 256);
    // 4096 / 16 gives the 256 video points. familyPointStep is 0 for this family, while the family
    // 2 test below expects 16.
    EXPECT_EQ(p.pointStep, 16);
    EXPECT_EQ(p.familyPointStep, 0);
    EXPECT_TRUE(p.ccdSwitchDimmed);
    EXPECT_TRUE(p.sendEnabled);
    ASSERT_EQ(p.extInputItems.size(), 5u);
    EXPECT_EQ(p.extInputItems[3], "SAVE-VTHD->EE");
}

TEST(Profiles, DuoF1R2WithFirmware312KeepsTheRs232ListAndDimsItsControls) {
    const Profile p = SelectProfile(Info(4, 10522, 312), 0);
    // The same model with firmware 315 fills four items, so the version alone decides this.
    EXPECT_TRUE(p.rs232Items.empty());
    EXPECT_EQ(p.integrationTime.value, 2);
    EXPECT_EQ(p.integrationTime.dimmed, true);
    EXPECT_EQ(p.hardwareMode.dimmed, true);
    EXPECT_EQ(p.powerMode.dimmed, true);
    EXPECT_EQ(p.powerMode.value, 0);
}

TEST(Profiles, UnknownPixelCountFallsBackToStep4And1024WhileTheAxisKeepsTheReply) {
    const Profile p = SelectProfile(Info(4, 10522, 315, 1000), 0);
    // VideoPointStep returns 0 for 1000 pixels, so a matching pair takes its place: 1024 / 4 = 256
    // points.
    EXPECT_EQ(p.pointStep, 4);
    EXPECT_EQ(p.maxPixel, 1024);
    EXPECT_EQ(p.videoAxisMax, 1000.0);
    EXPECT_EQ(p.evalWindowMax, 1024);
}

TEST(Profiles, SixteenThousandPixelsUseStep32) {
    EXPECT_EQ(SelectProfile(Info(4, 10522, 315, 16384), 0).pointStep, 32);
}

TEST(Profiles, UnlistedFamilyTwoCodeGetsThePlaceholderRow) {
    const Profile p = SelectProfile(Info(2, 12999, 315, 8192, 512), 0);
    ASSERT_TRUE(p.infoBox);
    EXPECT_EQ((*p.infoBox)[0], "-------- KORVA-DUO-F2-WQ --------");
    EXPECT_EQ((*p.infoBox)[1], "8192-subpixel;  resolution = +/- x.x ");
    EXPECT_EQ((*p.infoBox)[2], "working area = +/- xxx, ");
    EXPECT_EQ(p.objective, 1);
    // Family 2 spreads its pixels over twice as many points: 8192 / 512 = 16, the familyPointStep
    // checked next.
    EXPECT_EQ(p.videoPointCount, 512);
    EXPECT_EQ(p.familyPointStep, 16);
    EXPECT_EQ(p.videoFullScale, 256);
}

TEST(Profiles, FullScaleByFamilyAndScaleWord) {
    // Scale word 256 lowers the full scale in families 2 and 4, 512 lowers it in family 1 but not
    // in 4, and family 7 keeps 1024 even with 256.
    struct {
        std::uint16_t family, scale, fullScale;
    } const cases[] = {{4, 512, 1024},  {4, 256, 256},   {4, 1024, 1024}, {1, 512, 256},
                       {1, 1024, 1024}, {2, 1024, 1024}, {2, 256, 256},   {7, 256, 1024}};
    for (const auto& c : cases)
        EXPECT_EQ(SelectProfile(Info(c.family, 1, 315, 4096, c.scale), 0).videoFullScale, c.fullScale)
            << "family " << c.family << " scale " << c.scale;
}

TEST(Profiles, FamilyOneCodesBetweenTheListedOnesChangeOnlyTheTail) {
    for (std::uint16_t code : std::initializer_list<std::uint16_t>{11003, 11005, 11007}) {
        // The reply does carry a pixel count, 4096 by default, yet no window limit comes back,
        // because the limit depends on the code in force and that is 0 here.
        const Profile p = SelectProfile(Info(1, code, 315), 0);
        EXPECT_FALSE(p.infoBox) << code;
        EXPECT_FALSE(p.lengthResolutionCode) << code;
        EXPECT_FALSE(p.evalWindowMax) << "with code 0 in force the limits stay";
        EXPECT_TRUE(p.sendEnabled);
        EXPECT_FALSE(p.ccdSwitchDimmed);
    }
    // With an earlier profile's code 4 in force the limits follow MaxPixel.
    EXPECT_EQ(SelectProfile(Info(1, 11003, 315, 2048), 4).evalWindowMax, 2048);
}

TEST(Profiles, OtherFamilyShowsNoInformation) {
    const Profile p = SelectProfile(Info(3, 20150, 315), 0);
    ASSERT_TRUE(p.infoBox);
    EXPECT_EQ((*p.infoBox)[0], "No information avialable!");
    EXPECT_EQ((*p.infoBox)[3], std::string(25, ' '));
    EXPECT_EQ(p.evalWindowMin, 1);
    // Not the pixel count of the reply, which is 4096 by default: a family without information
    // gets this limit instead.
    EXPECT_EQ(p.evalWindowMax, 2048);
    EXPECT_EQ(p.videoFullScale, 1024);
    EXPECT_FALSE(p.sendEnabled) << "the SEND button is left as it was";
}

TEST(Profiles, GroupSixBelow316DimsTheInternalTrigger) {
    // The boundary is checked from both sides, and 20100 with the same firmware 315 shows that the
    // model code counts too.
    EXPECT_TRUE(SelectProfile(Info(4, 20200, 315), 0).internalTriggerDimmed);
    EXPECT_FALSE(SelectProfile(Info(4, 20200, 316), 0).internalTriggerDimmed);
    EXPECT_FALSE(SelectProfile(Info(4, 20100, 315), 0).internalTriggerDimmed) << "group 5 never does";
    const Profile e5 = SelectProfile(Info(4, 20100, 315), 0);
    EXPECT_TRUE(e5.lamp2Dimmed);
    ASSERT_EQ(e5.rs232Items.size(), 4u);
    EXPECT_EQ(e5.rs232Items[2], "TRIG-IN0 H/L (3-BYTE)");
    EXPECT_EQ(e5.extInputItems[0], "TEACH/RESET");
    EXPECT_EQ(e5.lengthResolutionCode, 3);
}

TEST(Profiles, QzA7Line0KeepsItsTrailingBlank) {
    const Profile p = SelectProfile(Info(1, 20150, 315, 2048), 0);
    ASSERT_TRUE(p.infoBox);
    // The comparison is exact, so trimming the box text would fail here.
    EXPECT_EQ((*p.infoBox)[0], "------- KORVA-QZ-A7-PUL2 -------- ");
    EXPECT_EQ(p.integrationTime.value, 5);
    EXPECT_EQ(p.lengthResolutionCode, 1);
    EXPECT_EQ(p.evalWindowMax, 2048);
}

} // namespace
