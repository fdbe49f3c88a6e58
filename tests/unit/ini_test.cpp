/*
 * Checks how ini::Document turns text into lookups and lookups' values back into text. The reading
 * cases sit in a table, and each one is parsed into a document of its own and then asked for the
 * same entry as a number and as a string. The writing tests build a document through puts and
 * compare the exact bytes that Serialize or WriteFile gives, including CR LF line ends and the
 * blank line closing a section. TwoSectionDocument and TwoSectionText hold the same content as
 * puts and as bytes, so a change to one needs the same change in the other. Tests that touch the
 * disk work in a directory the fixture makes and removes around them.
 */
#include "core/ini.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

// ---------------------------------------------------------------------------------------------------
// Reading: awkward inputs and what one lookup in each must give.

struct LookupCase {
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters and digits.
    const char* name;
    // A std::string rather than a C string, because some cases carry NUL bytes; those are written
    // with the s suffix, which keeps the bytes after the first NUL.
    std::string text;
    std::string section;
    std::string key;
    // Empty both when the entry is missing and when its value is no whole number in the 64-bit
    // range; the string field tells the two apart. "Power = abc" expects no integer but the string
    // "abc", while a missing key expects neither.
    std::optional<long long> integer;
    // The value with the blanks around it removed and otherwise untouched, so "+42" and "010" stay
    // as written although they read as 42 and 10. An entry with nothing after the "=" gives an
    // empty string, not an empty optional.
    std::optional<std::string> string;
};

// In the non-ASCII case the literals are split before "e" and "E", since both are hex digits and
// would otherwise be taken into the \x9F escape. That case also shows that only the ASCII letters
// are matched without regard to case: the bytes of the other letters are the same in text and
// lookup.
std::vector<LookupCase> LookupCases() {
    // Far more digits than 64 bits can hold, so the number lookup must give nothing while the
    // string lookup returns the whole value uncut.
    const std::string longDigits(100000, '7');
    const std::string longJunk(100000, 'x');
    return {
        // Names: case and blanks.
        {"LowerCaseSectionAndKey", "[para0]\r\npower = 700\r\n", "PARA0", "Power", 700, "700"},
        {"UpperCaseKeyFoundByMixedCase", "[CONNECTION]\r\nBAUDRATE = 3\r\n", "CONNECTION", "Baudrate", 3,
         "3"},
        {"TrailingBlankInWrittenKey", "[APPLICATION]\r\nPanel width  = 1024\r\n", "APPLICATION",
         "Panel width", 1024, "1024"},
        {"BlanksAroundNamesAndValues", "[ APPLICATION ]\r\n\t Panel height \t=\t  768  \r\n", "APPLICATION",
         "Panel height", 768, "768"},
        {"BlanksAroundLookupNames", "[PARA0]\r\nPower = 500\r\n", " para0 ", "\tPOWER ", 500, "500"},
        {"NonAsciiNameMatchedAsIs",
         "[S]\r\nGr\xC3\xB6\xC3\x9F"
         "e = 5\r\n",
         "s",
         "GR\xC3\xB6\xC3\x9F"
         "E",
         5, "5"},

        // Layout of the file.
        {"SectionsInReversedOrder", "[PARA1]\r\nFilter-Type = 2\r\n\r\n[PARA0]\r\nPower = 700\r\n\r\n",
         "PARA0", "Power", 700, "700"},
        {"LfLineEnds", "[PARA0]\nPower = 500\nPower-Mode = 1\n", "PARA0", "Power-Mode", 1, "1"},
        {"CrLfLeavesNoCrInValue", "[PARA0]\r\nPower = 500\r\nAverage = 4\r\n", "PARA0", "Power", 500, "500"},
        {"LoneCrInsideValueKept", "[S]\r\nName = a\rb\r\n", "S", "Name", std::nullopt, "a\rb"},
        {"NoFinalLineEnd", "[PARA0]\r\nPower = 500\r\nAverage = 9", "PARA0", "Average", 9, "9"},
        {"LineStartingWithBlankIsAnItem", "[PARA0]\r\nPower = 500\r\n  Average = 4\r\n", "PARA0", "Average",
         4, "4"},
        {"LineStartingWithBlankDoesNotContinue", "[PARA0]\r\nPower = 500\r\n  Average = 4\r\n", "PARA0",
         "Power", 500, "500"},
        {"ItemsBeforeAnySectionAreUnnamed", "Version = 3\r\n[PARA0]\r\nPower = 5\r\n", "", "Version", 3, "3"},
        {"UnnamedItemsStayOutOfSections", "Version = 3\r\n[PARA0]\r\nPower = 5\r\n", "PARA0", "Version",
         std::nullopt, std::nullopt},
        {"SectionNamedAgainContinues",
         "[PARA0]\r\nPower = 1\r\n[PARA1]\r\nX = 2\r\n[para0]\r\nAverage = 3\r\n", "PARA0", "Average", 3,
         "3"},
        {"HeaderWithoutBracketIgnored", "[PARA0]\r\nPower = 1\r\n[BROKEN\r\nAverage = 2\r\n", "PARA0",
         "Average", 2, "2"},
        {"TextAfterHeaderIgnored", "[PARA0] ; parameters\r\nPower = 1\r\n", "PARA0", "Power", 1, "1"},
        {"SplitAtFirstEquals", "[PORTS]\r\nCOM3 = /dev/ttyUSB0=x\r\n", "PORTS", "COM3", std::nullopt,
         "/dev/ttyUSB0=x"},
        {"EmptyText", "", "PARA0", "Power", std::nullopt, std::nullopt},

        // Lines that are no items.
        {"CommentsIgnored",
         "; Power = 1\r\n# Power = 2\r\n[PARA0]\r\n;Power = 3\r\n  # Power = 4\r\nPower = 5\r\n", "PARA0",
         "Power", 5, "5"},
        {"CommentedOutKeyAbsent", "[PARA0]\r\n; Teach-Value = 3\r\n", "PARA0", "Teach-Value", std::nullopt,
         std::nullopt},
        {"LineWithoutEqualsIgnored", "[PARA0]\r\nPower 500\r\nAverage = 3\r\n", "PARA0", "Power",
         std::nullopt, std::nullopt},
        {"EmptyKeyIgnored", "[PARA0]\r\n = 5\r\n", "PARA0", "", std::nullopt, std::nullopt},

        // Missing entries.
        {"MissingKey", "[PARA0]\r\nPower = 500\r\n", "PARA0", "Teach-Value", std::nullopt, std::nullopt},
        {"MissingSection", "[PARA0]\r\nPower = 500\r\n", "PARA1", "Power", std::nullopt, std::nullopt},

        // Duplicate keys: the first one wins.
        {"DuplicateKeyFirstWins", "[PARA0]\r\nPower = 100\r\nPOWER = 200\r\n", "PARA0", "Power", 100, "100"},
        {"DuplicateKeyInRepeatedSection", "[PARA0]\r\nPower = 100\r\n[PARA1]\r\n[PARA0]\r\nPower = 200\r\n",
         "PARA0", "Power", 100, "100"},

        // Values.
        {"ValueNotANumber", "[PARA0]\r\nPower = abc\r\n", "PARA0", "Power", std::nullopt, "abc"},
        {"EmptyValue", "[PARA0]\r\nPower =\r\n", "PARA0", "Power", std::nullopt, ""},
        {"DecimalFraction", "[PARA0]\r\nPower = 1.5\r\n", "PARA0", "Power", std::nullopt, "1.5"},
        {"TrailingJunk", "[PARA0]\r\nPower = 12abc\r\n", "PARA0", "Power", std::nullopt, "12abc"},
        {"TrailingComment", "[PARA0]\r\nPower = 12 ; x\r\n", "PARA0", "Power", std::nullopt, "12 ; x"},
        {"HexIsNoNumber", "[PARA0]\r\nPower = 0x10\r\n", "PARA0", "Power", std::nullopt, "0x10"},
        {"LeadingZeroIsDecimal", "[PARA0]\r\nPower = 010\r\n", "PARA0", "Power", 10, "010"},
        {"PlusSign", "[PARA0]\r\nPower = +42\r\n", "PARA0", "Power", 42, "+42"},
        {"BlankAfterSign", "[PARA0]\r\nPower = - 5\r\n", "PARA0", "Power", std::nullopt, "- 5"},
        {"SignOnly", "[PARA0]\r\nPower = -\r\n", "PARA0", "Power", std::nullopt, "-"},
        {"AboveSixteenBitsKeptWhole", "[PARA0]\r\nAverage = 70000\r\n", "PARA0", "Average", 70000, "70000"},
        {"MostNegativeSlope", "[PARA1]\r\num-Slope = -2147483648\r\n", "PARA1", "um-Slope", -2147483648LL,
         "-2147483648"},
        {"MostPositiveSlope", "[PARA1]\r\num-Slope = 2147483647\r\n", "PARA1", "um-Slope", 2147483647LL,
         "2147483647"},
        {"Largest64Bit", "[S]\r\nK = 9223372036854775807\r\n", "S", "K", 9223372036854775807LL,
         "9223372036854775807"},
        {"Smallest64Bit", "[S]\r\nK = -9223372036854775808\r\n", "S", "K", -9223372036854775807LL - 1,
         "-9223372036854775808"},
        {"Above64Bit", "[S]\r\nK = 9223372036854775808\r\n", "S", "K", std::nullopt, "9223372036854775808"},
        {"Below64Bit", "[S]\r\nK = -9223372036854775809\r\n", "S", "K", std::nullopt, "-9223372036854775809"},
        {"DevicePath", "[PORTS]\r\nCOM3 = /dev/ttyUSB0\r\n", "PORTS", "com3", std::nullopt, "/dev/ttyUSB0"},

        // Long lines and binary junk.
        {"LongValue", "[S]\r\nLong = " + longDigits + "\r\n", "S", "Long", std::nullopt, longDigits},
        {"LongLineWithoutEquals", "[S]\r\n" + longJunk + "\r\nK = 1\r\n", "S", "K", 1, "1"},
        {"LongHeaderWithoutBracket", "[S]\r\n[" + longJunk + "\r\nK = 1\r\n", "S", "K", 1, "1"},
        {"BinaryJunkBetweenItems", "[PARA0]\r\nPower = 500\r\n\0\xFF\xFE=\x80[\x01\r\n\0\0\0\r\nAverage = 9"s,
         "PARA0", "Average", 9, "9"},
        {"NulInsideValue", "[S]\r\nName = a\0b\r\n"s, "S", "Name", std::nullopt, "a\0b"s},
        {"NulAfterDigits", "[S]\r\nK = 12\0\r\n"s, "S", "K", std::nullopt, "12\0"s},
    };
}

// Adds nothing to the gtest base; it exists to tie the table's row type to the test below.
class IniLookup : public testing::TestWithParam<LookupCase> {};

TEST_P(IniLookup, GivesExpectedValue) {
    const LookupCase& c = GetParam();
    ini::Document doc;
    doc.Parse(c.text);
    // Both lookups run on the same parsed document, so a row also pins down that text which is no
    // number is still there as a string.
    EXPECT_EQ(doc.GetInt(c.section, c.key), c.integer);
    EXPECT_EQ(doc.GetString(c.section, c.key), c.string);
}

// ValuesIn copies the rows, so the vector returned by LookupCases may go away afterwards; the name
// pointers stay valid because they point to string literals.
INSTANTIATE_TEST_SUITE_P(AwkwardInputs, IniLookup, testing::ValuesIn(LookupCases()),
                         [](const testing::TestParamInfo<LookupCase>& tested) {
                             // Without this the cases would be numbered, and a failure would not
                             // say which input it was.
                             return std::string(tested.param.name);
                         });

// Texts that must be read without a crash or a hang; every line is junk, so nothing is found.
TEST(IniParse, SurvivesJunk) {
    // An int counter is needed: a char cannot reach 256, so the loop would not end. The result
    // holds line ends, "[", "=" and the comment signs among the other bytes.
    std::string allBytes;
    for (int i = 0; i < 256; ++i)
        allBytes += static_cast<char>(i);
    // The long runs of a single byte aim at one branch of the parser each: empty lines, lone CRs,
    // headers that never close, items without a name.
    const std::vector<std::string> texts = {
        allBytes,
        std::string(100000, '\0'),
        std::string(100000, '\n'),
        std::string(100000, '\r'),
        std::string(100000, '['),
        std::string(100000, '='),
        std::string(100000, '\xFF'),
    };
    for (const std::string& text : texts) {
        ini::Document doc;
        doc.Parse(text);
        EXPECT_EQ(doc.GetString("PARA0", "Power"), std::nullopt);
    }
}

// The second text names a different section, so a value left over from the first would still be
// found under PARA0.
TEST(IniParse, ParseReplacesEarlierContent) {
    ini::Document doc;
    doc.Parse("[PARA0]\r\nPower = 500\r\n");
    doc.Parse("[PARA1]\r\nAverage = 3\r\n");
    EXPECT_EQ(doc.GetInt("PARA0", "Power"), std::nullopt);
    EXPECT_EQ(doc.GetInt("PARA1", "Average"), 3);
}

// Comments, lines without "=" and items without a name are no keys.
TEST(IniParse, KeysListsEachKeyOnceInFileOrder) {
    ini::Document doc;
    // COM4 keeps its first spelling and place although com4 follows, and COM1 joins the list
    // because [ports] continues the earlier section.
    doc.Parse("[PORTS]\r\nCOM4 = b\r\n; COM2 = x\r\n# COM2 = x\r\nCOM2 x\r\n = x\r\n COM3 = a\r\ncom4 = c\r\n"
              "[OTHER]\r\nX = 1\r\n[ports]\r\nCOM1 = d\r\n[EMPTY]\r\n");
    EXPECT_EQ(doc.Keys("Ports"), (std::vector<std::string>{"COM4", "COM3", "COM1"}));
    // An empty section and a missing one give the same empty list; CopySection is what tells them
    // apart.
    EXPECT_TRUE(doc.Keys("EMPTY").empty());
    EXPECT_TRUE(doc.Keys("MISSING").empty());
}

// ---------------------------------------------------------------------------------------------------
// Writing.

std::string TwoSectionText() {
    return "[PARA0]\r\n"
           "Power = 500\r\n"
           "Power-Mode = 1\r\n"
           "\r\n"
           "[PARA1]\r\n"
           "Average = 70000\r\n"
           "um-Slope = -2147483648\r\n"
           "um-Slope-Width = 1024\r\n"
           "\r\n";
}

// The order of the puts is the order of the sections and keys in the output. The LL suffix gives
// the slope a 64-bit type, as 2147483648 does not fit a 32-bit int even before the minus is
// applied.
ini::Document TwoSectionDocument() {
    ini::Document doc;
    doc.PutInt("PARA0", "Power", 500);
    doc.PutInt("PARA0", "Power-Mode", 1);
    doc.PutInt("PARA1", "Average", 70000);
    doc.PutInt("PARA1", "um-Slope", -2147483648LL);
    doc.PutInt("PARA1", "um-Slope-Width", 1024);
    return doc;
}

// A fresh directory per test, removed afterwards.
class IniFile : public testing::Test {
  protected:
    // The random number in the name keeps test processes running side by side out of each other's
    // directories.
    void SetUp() override {
        std::random_device random;
        dir_ = std::filesystem::temp_directory_path() / ("ini_test_" + std::to_string(random()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        // With an error code remove_all reports a failure instead of throwing, so a failed
        // clean-up does not turn a passed test into a failed one.
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    // Reads in binary and through stream-buffer iterators, so that neither line ends nor blanks
    // are changed or skipped. A file that cannot be opened gives an empty string.
    static std::string Contents(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::filesystem::path dir_;
};

TEST_F(IniFile, RoundTripIsByteExact) {
    const std::filesystem::path path = dir_ / "KORVA-PARA.ini";
    ASSERT_TRUE(TwoSectionDocument().WriteFile(path));
    EXPECT_EQ(Contents(path), TwoSectionText());

    // A fresh document, so the values below can come from nowhere but the file.
    ini::Document back;
    ASSERT_TRUE(back.ReadFile(path));
    EXPECT_EQ(back.GetInt("PARA0", "Power"), 500);
    EXPECT_EQ(back.GetInt("PARA0", "Power-Mode"), 1);
    EXPECT_EQ(back.GetInt("PARA1", "Average"), 70000);
    EXPECT_EQ(back.GetInt("PARA1", "um-Slope"), -2147483648LL);
    EXPECT_EQ(back.GetInt("PARA1", "um-Slope-Width"), 1024);
    EXPECT_EQ(back.Serialize(), TwoSectionText());
}

TEST_F(IniFile, WriteReplacesOldContent) {
    const std::filesystem::path path = dir_ / "QZ-Vador.ini";
    // Longer than the new text, so a write that did not cut the old file off would leave a tail of
    // x behind.
    std::ofstream(path, std::ios::binary) << std::string(5000, 'x');
    ASSERT_TRUE(TwoSectionDocument().WriteFile(path));
    EXPECT_EQ(Contents(path), TwoSectionText());
}

TEST_F(IniFile, ImpossiblePathsFail) {
    ini::Document doc = TwoSectionDocument();
    // Missing parent directories make the write fail; they are not created on the way, which the
    // exists check below confirms.
    EXPECT_FALSE(doc.WriteFile(dir_ / "missing" / "sub" / "QZ-Vador.ini"));
    EXPECT_FALSE(doc.WriteFile(dir_)); // a directory
    EXPECT_FALSE(doc.WriteFile(""));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "missing"));
    // On Linux this device can be opened but refuses written data for lack of space, so the
    // failure shows up only when the bytes are flushed. Systems without it skip the check.
    if (std::filesystem::exists("/dev/full")) {
        EXPECT_FALSE(doc.WriteFile("/dev/full")) << "a full disk";
    }

    // The document still holds Power = 500 from TwoSectionDocument here, which is what gives the
    // next check its meaning.
    EXPECT_FALSE(doc.ReadFile(dir_ / "missing.ini"));
    EXPECT_EQ(doc.GetInt("PARA0", "Power"), std::nullopt) << "a failed read leaves an empty document";
    EXPECT_FALSE(doc.ReadFile(dir_ / "missing" / "QZ-Vador.ini"));
    EXPECT_FALSE(doc.ReadFile(dir_));
    EXPECT_FALSE(doc.ReadFile(""));
}

// Paths that name no ordinary file must not hang or exhaust the reader: a FIFO without a writer would block
// an open for ever, a device or an endless file would be read without end.
TEST_F(IniFile, ReadRefusesWhatIsNoRegularFileOfSensibleSize) {
    const std::filesystem::path fifo = dir_ / "fifo.ini";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ini::Document doc;
    EXPECT_FALSE(doc.ReadFile(fifo));
    // The write must refuse the FIFO too: opening one for writing normally waits for a reader, and
    // there is none.
    EXPECT_FALSE(doc.WriteFile(fifo));
    EXPECT_FALSE(doc.ReadFile("/dev/zero"));

    const std::filesystem::path big = dir_ / "big.ini";
    {
        // The inner block closes the stream, so the text is in the file before its size is
        // changed.
        std::ofstream out(big, std::ios::binary);
        out << "[PARA0]\r\nPower = 7\r\n";
    }
    // Growing the file fills it with NUL bytes. One byte over the limit is refused, and exactly
    // kMaxFileBytes is accepted below.
    std::filesystem::resize_file(big, ini::Document::kMaxFileBytes + 1);
    EXPECT_FALSE(doc.ReadFile(big));
    std::filesystem::resize_file(big, ini::Document::kMaxFileBytes);
    EXPECT_TRUE(doc.ReadFile(big));
    // The NUL bytes start after the line end, so they form a line without "=" and leave the value
    // 7 alone.
    EXPECT_EQ(doc.GetInt("PARA0", "Power"), 7);
}

// An empty file is a successful read of an empty document, unlike a missing file, where ReadFile
// returns false.
TEST_F(IniFile, ReadsEmptyFile) {
    const std::filesystem::path path = dir_ / "empty.ini";
    std::ofstream(path, std::ios::binary).close();
    ini::Document doc;
    EXPECT_TRUE(doc.ReadFile(path));
    EXPECT_EQ(doc.Serialize(), "");
}

TEST(IniWrite, SettingsKeysReadBackThroughTheirLookupNames) {
    ini::Document doc;
    doc.PutInt("CONNECTION", "COM Port", 3);
    doc.PutInt("CONNECTION", "BAUDRATE", 4);
    // The trailing blank is written as given, which makes two blanks before the "=" in the output;
    // reading trims it, so the lookup below works without it.
    doc.PutInt("APPLICATION", "Panel width ", 800);
    EXPECT_EQ(doc.Serialize(), "[CONNECTION]\r\nCOM Port = 3\r\nBAUDRATE = 4\r\n\r\n"
                               "[APPLICATION]\r\nPanel width  = 800\r\n\r\n");
    ini::Document back;
    back.Parse(doc.Serialize());
    EXPECT_EQ(back.GetInt("CONNECTION", "Baudrate"), 4);
    EXPECT_EQ(back.GetInt("Application", "Panel width"), 800);
}

TEST(IniWrite, SecondPutReplacesValueInPlace) {
    ini::Document doc = TwoSectionDocument();
    doc.PutInt("para0", " POWER ", 700); // matched like a lookup; the first spelling stays
    // New keys go to the end of their own section, before its closing blank line, whichever
    // section was put to last.
    doc.PutString("PARA0", "Teach-Value", "12");
    doc.PutInt("PARA1", "Filter-Type", 2); // into a section that is no longer the last one put
    EXPECT_EQ(doc.Serialize(),
              "[PARA0]\r\nPower = 700\r\nPower-Mode = 1\r\nTeach-Value = 12\r\n\r\n"
              "[PARA1]\r\nAverage = 70000\r\num-Slope = -2147483648\r\num-Slope-Width = 1024\r\n"
              "Filter-Type = 2\r\n\r\n");
}

TEST(IniWrite, PutAfterReadChangesWhatLookupFinds) {
    ini::Document doc;
    doc.Parse("[PARA0]\r\nPower = 100\r\nPower = 200\r\n");
    // The put has to change the first of the two entries, as that is the one a lookup returns;
    // changing the second would still give 100.
    doc.PutInt("PARA0", "Power", 300);
    EXPECT_EQ(doc.GetInt("PARA0", "Power"), 300);
}

// Items without a section can only stand before the first header, since after one they would be
// read as part of that section. So they are written first even when put last.
TEST(IniWrite, UnnamedSectionComesFirstWithoutHeader) {
    ini::Document doc;
    doc.PutInt("PARA0", "Power", 1);
    doc.PutInt("", "Version", 3);
    EXPECT_EQ(doc.Serialize(), "Version = 3\r\n\r\n[PARA0]\r\nPower = 1\r\n\r\n");
}

TEST(IniWrite, EmptyDocumentGivesEmptyText) {
    EXPECT_EQ(ini::Document().Serialize(), "");
}

// ---------------------------------------------------------------------------------------------------
// Copying a section (the settings file keeps a user's [PORTS] when the tool rewrites it).

TEST(IniCopySection, KeepsKeysAndValues) {
    ini::Document read;
    read.Parse("[CONNECTION]\r\nCOM Port = 3\r\n\r\n"
               "[PORTS]\r\nCOM3 = /dev/ttyUSB0\r\n  COM4=/dev/ttyACM0  \r\ncom3 = /dev/ignored\r\n\r\n"
               "[APPLICATION]\r\nPanel max = 0\r\n");
    ini::Document written;
    written.PutInt("CONNECTION", "COM Port", 4);
    // The copy takes its place in the order of the calls, between the two puts, and the header
    // keeps the source's spelling "PORTS" although "ports" was asked for. The second com3 is
    // dropped, since the first entry wins.
    ASSERT_TRUE(written.CopySection(read, "ports"));
    written.PutInt("APPLICATION", "Panel max", 1);

    EXPECT_EQ(written.Keys("PORTS"), (std::vector<std::string>{"COM3", "COM4"}));
    EXPECT_EQ(written.GetString("PORTS", "COM3"), "/dev/ttyUSB0");
    EXPECT_EQ(written.GetString("PORTS", "COM4"), "/dev/ttyACM0");
    EXPECT_EQ(written.Serialize(), "[CONNECTION]\r\nCOM Port = 4\r\n\r\n"
                                   "[PORTS]\r\nCOM3 = /dev/ttyUSB0\r\nCOM4 = /dev/ttyACM0\r\n\r\n"
                                   "[APPLICATION]\r\nPanel max = 1\r\n\r\n");
}

TEST(IniCopySection, IntoExistingSectionReplacesAndAppends) {
    ini::Document read;
    read.Parse("[PORTS]\r\nCOM3 = /dev/ttyUSB0\r\nCOM5 = /dev/ttyS0\r\n");
    ini::Document written;
    written.PutString("Ports", "COM3", "/dev/old");
    written.PutString("Ports", "COM1", "/dev/ttyS1");
    // The target keeps its own header spelling, "Ports". COM3 gets the new value in its old place,
    // COM1 stays although the source lacks it, and COM5 is added at the end.
    ASSERT_TRUE(written.CopySection(read, "PORTS"));
    EXPECT_EQ(written.Serialize(),
              "[Ports]\r\nCOM3 = /dev/ttyUSB0\r\nCOM1 = /dev/ttyS1\r\nCOM5 = /dev/ttyS0\r\n\r\n");
}

TEST(IniCopySection, MissingSectionChangesNothing) {
    ini::Document read;
    read.Parse("[CONNECTION]\r\nCOM Port = 3\r\n");
    ini::Document written = TwoSectionDocument();
    // False means the source has no such section, and the target is then left without even an
    // empty header.
    EXPECT_FALSE(written.CopySection(read, "PORTS"));
    EXPECT_EQ(written.Serialize(), TwoSectionText());
}

// A section without keys still counts as present: the copy succeeds and its bare header is
// written.
TEST(IniCopySection, EmptySectionIsCopied) {
    ini::Document read;
    read.Parse("[PORTS]\r\n");
    ini::Document written;
    ASSERT_TRUE(written.CopySection(read, "PORTS"));
    EXPECT_EQ(written.Serialize(), "[PORTS]\r\n\r\n");
}

} // namespace
