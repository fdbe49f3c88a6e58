/*
 * Pins down the wording that users read: the fixed message table, the sentences assembled from
 * values, and the window title. The table is walked by index through Text, which guards against
 * empty and repeated entries. The assembled texts and titles are compared with complete literals,
 * so a change of wording has to be made here as well.
 */
#include "core/port_texts.h"
#include "core/status_texts.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>

namespace {

// A text written under two names would let its two call sites drift apart; each text has one entry.
TEST(StatusTexts, NoTextIsWrittenTwice) {
    std::map<std::string_view, int> seen;
    // Relies on the message values running from 0 without gaps, with Count behind the last one.
    for (int i = 0; i < static_cast<int>(Msg::Count); ++i) {
        const std::string_view text = Text(static_cast<Msg>(i));
        EXPECT_FALSE(text.empty()) << "entry " << i << " has no text";
        // emplace leaves an existing key untouched, so on a repeat the iterator points to the
        // earlier entry and the failure can name both numbers.
        const auto [it, added] = seen.emplace(text, i);
        EXPECT_TRUE(added) << "entries " << it->second << " and " << i << " both read \"" << text << "\"";
    }
}

TEST(StatusTexts, TextsBuiltFromParts) {
    struct Case {
        std::string built;
        const char* text;
    } const cases[] = {
        {RecorderActiveText(1), "Data-Recorder active!   Sample: 1"},
        {RecorderActiveText(12345), "Data-Recorder active!   Sample: 12345"},
        {NoAccessHint("dialout"), "No access: add your user to the group dialout (sudo usermod -aG dialout "
                                  "$USER), then log out and in "
                                  "again."},
        {SettingsNotWrittenText("/home/u/.config/KORVA-QZ-Vador/QZ-Vador.ini"),
         "The settings file /home/u/.config/KORVA-QZ-Vador/QZ-Vador.ini cannot be written: port, baud rate "
         "and "
         "window place are not kept."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.built, c.text);
}

} // namespace

namespace {

struct TitleCase {
    const char* name;
    TitleConnection connection;
    const char* title;
};
// GoogleTest finds this overload by the argument's namespace and prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const TitleCase& c, std::ostream* os) {
    *os << c.name;
}
class Title : public testing::TestWithParam<TitleCase> {};

TEST_P(Title, NamesTheSensorTheLineAndTheRateOrThatNoneIsConnected) {
    EXPECT_EQ(WindowTitle("KORVA-QZ-Vador", GetParam().connection), GetParam().title);
}

// The firmware text is cut to the sensor name: "KORVA-QZ-B4-PUL2 FW V3.15" loses " FW V3.15", and
// an empty text gives just "sensor". The number 255 does not appear in the title of the server
// connection, whereas serial lines show theirs as "(port 3)". A refused sensor keeps its line and
// port, but neither its name nor the baud rate is shown.
INSTANTIATE_TEST_SUITE_P(
    Connections, Title,
    testing::Values(TitleCase{"noLine", {}, "KORVA-QZ-Vador - no sensor connected"},
                    TitleCase{"identifiedOnASerialPort",
                              {true, true, "KORVA-QZ-B4-PUL2 FW V3.15", 3, "/dev/ttyUSB0", false, 115200},
                              "KORVA-QZ-Vador - KORVA-QZ-B4-PUL2 on /dev/ttyUSB0 (port 3), 115200 baud"},
                    TitleCase{"identifiedOnAServer",
                              {true, true, "KORVA-DUO-F1 V3.16", 255, "rfc2217://10.0.0.7:4001", true, 19200},
                              "KORVA-QZ-Vador - KORVA-DUO-F1 on rfc2217://10.0.0.7:4001, 19200 baud"},
                    TitleCase{"refusedSensor",
                              {true, false, "KORVA-MX-20 V1.2", 1, "/dev/ttyS0", false, 19200},
                              "KORVA-QZ-Vador - no sensor identified on /dev/ttyS0 (port 1)"},
                    TitleCase{"emptyFirmwareText",
                              {true, true, "", 1, "/dev/ttyS0", false, 9600},
                              "KORVA-QZ-Vador - sensor on /dev/ttyS0 (port 1), 9600 baud"}),
    [](const testing::TestParamInfo<TitleCase>& tested) { return std::string(tested.param.name); });

} // namespace
