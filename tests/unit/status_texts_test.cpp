/*
 * Checks the fixed messages and those built around a value. One test walks the Msg range through
 * Text; the other compares built strings with complete literals, so a change of wording has to be
 * made here too.
 */
#include "core/status_texts.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>

namespace {

// A text written under two names would let its two call sites drift apart; each text has one entry.
TEST(StatusTexts, NoTextIsWrittenTwice) {
    // Holds the index of the first entry with each text. emplace leaves an existing key alone, so
    // a clash can name both entries. The keys only view the characters, which must stay alive
    // until the loop ends.
    std::map<std::string_view, int> seen;
    for (int i = 0; i < static_cast<int>(Msg::Count); ++i) {
        const std::string_view text = Text(static_cast<Msg>(i));
        EXPECT_FALSE(text.empty()) << "entry " << i << " has no text";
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
