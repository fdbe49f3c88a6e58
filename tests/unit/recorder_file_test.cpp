/*
 * Pins the text of a record file byte for byte and checks the writer that puts it on disk. The
 * text tests call the header, sample, duration and plan functions directly and compare them with
 * tables of expected results. The file tests use the RecordFile fixture, which gives each test its
 * own temporary directory, and take RecordFileWriter through Create, Append and Close. Lines end
 * in CR LF, and the micro sign is the single byte B5, not UTF-8. Two tests change process-wide
 * state: one resets the locale before it asserts anything, the other works in a forked child.
 */
#include "core/record_file_writer.h"
#include "core/recorder_file.h"

#include <gtest/gtest.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using recorder::HeaderInfo;
using recorder::RecordSample;

// Binary mode keeps the CR LF pairs as they are on disk. A file that cannot be opened reads as an
// empty string, so a comparison with expected text fails instead of throwing.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Counts CR LF pairs, so a line that ends in a bare LF is not counted. The search resumes two
// bytes on, behind the pair just found.
int CountLines(const std::string& text) {
    int lines = 0;
    for (std::size_t pos = 0; (pos = text.find("\r\n", pos)) != std::string::npos; pos += 2)
        ++lines;
    return lines;
}

// A slope of 1024 stands for 1.0 and prints as "1", which is what slopes1 in the header test
// relies on.
HeaderInfo Info(std::uint16_t mode, double increment, std::uint16_t count, std::uint32_t slope = 1024,
                std::uint32_t slopeWidth = 1024) {
    return {"03-07-2026", "09:05:01", mode, increment, count, slope, slopeWidth};
}

const std::string kDateTime = "Date:\t03-07-2026\r\nTime:\t09:05:01\r\n";

struct HeaderCase {
    const char* name;
    HeaderInfo info;
    std::string expected;
};

TEST(RecorderHeader, SevenLinesByteForByteForEachMode) {
    // The escape \xB5 ends at the "m" because that is no hexadecimal digit; a letter from a to f
    // in its place would be read as part of the escape. The width slope comes first in the text
    // although Info takes it last.
    const std::string slopes1 = "Slope-Value WIDTH-meas.[\xB5m/pixel]:\t1\r\n"
                                "Slope-Value [\xB5m/pixel]:\t\t\t1\r\n";
    // In the last row the width slope 3000000000 is above the signed 32-bit range and must stay
    // positive: 3000000000 / 1024 = 2929687.5. Six significant digits would turn it into an
    // exponent form, and 1000 / 1024 = 0.9765625 would lose its last digit.
    const HeaderCase cases[] = {
        {"static mode: the controls' values, integer line columns", Info(0, 2.5, 100),
         kDateTime + "Time-Increment[s]:\t2.5\r\nNumber of Samples:\t100\r\n" + slopes1 +
             "M-VALUE\tE-LEFT\tE-RIGHT\tEDGES\tM-VAL[um]\r\n"},
        {"triggered mode states increment 0 and 32000 samples, whatever the controls hold", Info(1, 2.0, 50),
         kDateTime + "Time-Increment[s]:\t0\r\nNumber of Samples:\t32000\r\n" + slopes1 +
             "M-VALUE\tE-LEFT\tE-RIGHT\tEDGES\tM-VAL[um]\r\n"},
        {"3-byte triggered mode: the controls' values and four columns", Info(2, 0.1, 7),
         kDateTime + "Time-Increment[s]:\t0.1\r\nNumber of Samples:\t7\r\n" + slopes1 +
             "M-VALUE\tE-LEFT\tE-RIGHT\tEDGES\r\n"},
        {"continuous mode: the micrometre column first, with the micro sign", Info(3, 0.0, 0),
         kDateTime + "Time-Increment[s]:\t0\r\nNumber of Samples:\t0\r\n" + slopes1 +
             "M-VAL[\xB5m]\tM-VALUE\tEDGES\r\n"},
        {"an unknown mode takes the five columns", Info(9, 1.0, 65535),
         kDateTime + "Time-Increment[s]:\t1\r\nNumber of Samples:\t65535\r\n" + slopes1 +
             "M-VALUE\tE-LEFT\tE-RIGHT\tEDGES\tM-VAL[um]\r\n"},
        {"slopes divided by 1024: um-Slope 10240 gives 10, a width slope of 1536 gives 1.5",
         Info(0, 1.0, 3, 10240, 1536),
         kDateTime + "Time-Increment[s]:\t1\r\nNumber of Samples:\t3\r\n" +
             "Slope-Value WIDTH-meas.[\xB5m/pixel]:\t1.5\r\nSlope-Value [\xB5m/pixel]:\t\t\t10\r\n" +
             "M-VALUE\tE-LEFT\tE-RIGHT\tEDGES\tM-VAL[um]\r\n"},
        {"a slope that is no whole number keeps its single-precision digits, without exponent",
         Info(0, 0.05, 1, 1000, 3000000000u),
         kDateTime + "Time-Increment[s]:\t0.05\r\nNumber of Samples:\t1\r\n" +
             "Slope-Value WIDTH-meas.[\xB5m/pixel]:\t2929687.5\r\nSlope-Value "
             "[\xB5m/pixel]:\t\t\t0.9765625\r\n" +
             "M-VALUE\tE-LEFT\tE-RIGHT\tEDGES\tM-VAL[um]\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = recorder::HeaderText(c.info);
        EXPECT_EQ(text, c.expected);
        // A second check that does not depend on the table: an expected text with a line too few
        // would fail here even if HeaderText agreed with it.
        EXPECT_EQ(CountLines(text), 7);
    }
}

TEST(RecorderHeader, DateAndTimeAreZeroPadded) {
    // The arguments run year, month, day, but the text puts the month first.
    EXPECT_EQ(recorder::DateText(2026, 3, 7), "03-07-2026");
    EXPECT_EQ(recorder::DateText(1999, 12, 31), "12-31-1999");
    EXPECT_EQ(recorder::TimeText(0, 0, 0), "00:00:00");
    EXPECT_EQ(recorder::TimeText(23, 59, 9), "23:59:09");
}

struct LineCase {
    const char* name;
    RecordSample sample;
    std::string widthLine;
    std::string integerLine;
};

TEST(RecorderSampleLine, BothFormsOfEverySample) {
    // The width form reads the four 16-bit values as signed and divides M-VAL by 1024000 to get
    // millimetres: 5120000 gives 5.000000. The integer form keeps the 16-bit values unsigned and
    // prints M-VAL as signed 32 bits. Single precision shows in the large values: 0x80000000 /
    // 1024000 is exactly 2097.152, but the nearest float prints as 2097.152100. The length is the
    // fourth member of the sample and the last column of the line.
    const LineCase cases[] = {
        {"the example sample: five millimetres of length",
         {812, 400, 1212, 5 * 1024000u, 2},
         "812\t400\t1212\t2\t5.000000\r\n",
         "812\t400\t1212\t2\t5120000\r\n"},
        {"32768 and above are negative in the width line only",
         {32768, 65535, 40000, 0, 32769},
         "-32768\t-1\t-25536\t-32767\t0.000000\r\n",
         "32768\t65535\t40000\t32769\t0\r\n"},
        {"M-VAL from 2^31 up is negative in the integer line",
         {1, 2, 3, 0x80000000u, 4},
         "1\t2\t3\t4\t2097.152100\r\n",
         "1\t2\t3\t4\t-2147483648\r\n"},
        {"the largest M-VAL", {0, 0, 0, 0xFFFFFFFFu, 0}, "0\t0\t0\t0\t4194.304199\r\n", "0\t0\t0\t0\t-1\r\n"},
        {"M-VAL rounded to single precision before its six decimals",
         {10, 20, 30, 1, 1},
         "10\t20\t30\t1\t0.000001\r\n",
         "10\t20\t30\t1\t1\r\n"},
        {"a fraction of a millimetre",
         {500, 450, 550, 512000, 2},
         "500\t450\t550\t2\t0.500000\r\n",
         "500\t450\t550\t2\t512000\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(recorder::SampleLine(c.sample, true), c.widthLine);
        EXPECT_EQ(recorder::SampleLine(c.sample, false), c.integerLine);
    }
    EXPECT_TRUE(recorder::IsWidthLine(10522));
    EXPECT_FALSE(recorder::IsWidthLine(20130));
}

// The record reply puts the measured value first (the run reply puts the edges first).
TEST(RecorderSample, DecodedInTheRecordWordOrder) {
    // The length arrives low word first: 0x0010 + 0x0001 * 65536 = 65552. The 99s fill words that
    // no field of the sample comes from, so a wrong index shows up as 99.
    const std::uint16_t words[16] = {812, 400, 1212, 0x0010, 0x0001, 2,  99, 99,
                                     99,  99,  99,   99,     99,     99, 99, 99};
    const RecordSample s = recorder::DecodeRecordWords(words);
    EXPECT_EQ(s.measValue, 812);
    EXPECT_EQ(s.leftEdge, 400);
    EXPECT_EQ(s.rightEdge, 1212);
    EXPECT_EQ(s.measLength, 65536u + 16u);
    EXPECT_EQ(s.edgeCount, 2);
}

// Qt sets the C library's locale from the environment; under a German locale printf writes "2,50".
// The locale is built with a one-byte character set: only its decimal comma matters, and it compiles
// several times faster than UTF-8.
TEST(RecorderFileLocale, CommaLocaleStillWritesPoints) {
    // The process number keeps parallel runs from sharing or deleting each other's locale.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("korva-locale-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string compile =
        "localedef -i de_DE -f ISO-8859-1 '" + (dir / "de_DE.ISO-8859-1").string() + "' >/dev/null 2>&1";
    // The result is used in the skip message alone. Whether a locale exists is decided by
    // setlocale below, which finds it through LOCPATH, so the variable has to be set first.
    const int built = std::system(compile.c_str());
    ::setenv("LOCPATH", dir.c_str(), 1);
    const bool german = std::setlocale(LC_ALL, "de_DE.ISO-8859-1") != nullptr;
    char probe[16];
    // Proves that the comma is really in force at the moment the two texts are made. Without it
    // the test could pass under a locale that writes points anyway.
    std::snprintf(probe, sizeof probe, "%.1f", 2.5);
    const std::string header = recorder::HeaderText(Info(0, 2.5, 3, 1536, 1536));
    const std::string line = recorder::SampleLine({812, 400, 1212, 512000, 2}, true);
    // The locale belongs to the whole process. It is put back, and the directory removed, before
    // the skip and the assertions, since those can leave the function early and would carry the
    // comma into later tests.
    std::setlocale(LC_ALL, "C");
    ::unsetenv("LOCPATH");
    std::filesystem::remove_all(dir);
    if (!german)
        GTEST_SKIP() << "no German locale could be made (localedef result " << built << ")";
    ASSERT_STREQ(probe, "2,5") << "the locale does not use a comma; the check would prove nothing";
    EXPECT_NE(header.find("Time-Increment[s]:\t2.5\r\n"), std::string::npos) << header;
    EXPECT_NE(header.find(":\t\t\t1.5\r\n"), std::string::npos) << header;
    EXPECT_EQ(line, "812\t400\t1212\t2\t0.500000\r\n");
}

struct DurationCase {
    std::int32_t seconds;
    recorder::Duration expected;
};

TEST(RecorderDuration, SplitIntoDaysHoursMinutesSeconds) {
    // The largest value checks that nothing overflows: 24855 days are 2147472000 s, and the
    // remaining 11647 s are 3 h, 14 min and 7 s.
    const DurationCase cases[] = {
        {0, {0, 0, 0, 0}},        {7, {0, 0, 0, 7}},
        {59, {0, 0, 0, 59}},      {60, {0, 0, 1, 0}},
        {3599, {0, 0, 59, 59}},   {3600, {0, 1, 0, 0}},
        {86399, {0, 23, 59, 59}}, {86400, {1, 0, 0, 0}},
        {90061, {1, 1, 1, 1}},    {2147483647, {24855, 3, 14, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        const recorder::Duration d = recorder::SplitDuration(c.seconds);
        EXPECT_EQ(d.days, c.expected.days);
        EXPECT_EQ(d.hours, c.expected.hours);
        EXPECT_EQ(d.minutes, c.expected.minutes);
        EXPECT_EQ(d.seconds, c.expected.seconds);
    }
}

// An empty optional stands for no preview, which differs from a preview of 0 seconds.
struct PreviewCase {
    const char* name;
    std::uint16_t count;
    double increment;
    std::optional<std::int32_t> afterCount;
    std::optional<std::int32_t> afterIncrement;
};

TEST(RecorderDuration, PreviewBoundsAndTruncation) {
    // Both functions multiply count by increment and cut the fraction, 2 * 3599.99 = 7199.98
    // giving 7199, but each checks just the value that changed. So 32000 samples block the preview
    // after a count change and still give 32000 s after an increment change. The last row is the
    // largest product within both bounds, and it fits in 32 bits.
    const PreviewCase cases[] = {
        {"2.5 s x 3 is cut to 7 s", 3, 2.5, 7, 7},
        {"31999 samples still previewed", 31999, 1.0, 31999, 31999},
        {"32000 samples: no preview on a count change", 32000, 1.0, std::nullopt, 32000},
        {"3599.99 s still previewed", 2, 3599.99, 7199, 7199},
        {"3600 s: no preview on an increment change", 2, 3600.0, 7200, std::nullopt},
        {"zero increment", 100, 0.0, 0, 0},
        {"largest count and increment below both bounds", 31999, 3599.99, 115196080, 115196080},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(recorder::PreviewAfterCountChange(c.count, c.increment), c.afterCount);
        EXPECT_EQ(recorder::PreviewAfterIncrementChange(c.count, c.increment), c.afterIncrement);
    }
}

TEST(RecorderPlan, OnlyTheStaticModeUsesTheControls) {
    for (std::uint16_t mode : std::initializer_list<std::uint16_t>{0, 1, 2, 3}) {
        SCOPED_TRACE(mode);
        const recorder::RecordingPlan plan = recorder::PlanFor(mode, 2.0, 50);
        // The plan is not what the header prints: for mode 1 the header states increment 0, while
        // the plan has 0.1.
        EXPECT_DOUBLE_EQ(plan.increment, mode == 0 ? 2.0 : 0.1);
        EXPECT_EQ(plan.sampleCount, mode == 0 ? 50 : 32000);
    }
}

// The directory name holds the process number and the test name, so tests that run in parallel do
// not meet. TearDown removes it with whatever the test left inside.
class RecordFile : public testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("korva-recfile-" + std::to_string(::getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string Path(const char* name) const { return (dir_ / name).string(); }
    std::filesystem::path dir_;
};

TEST_F(RecordFile, CreateRefusesWhatCannotBeANewFile) {
    recorder::RecordFileWriter w;
    // Create does not make missing directories; the system's ENOENT is passed on.
    EXPECT_FALSE(w.Create(Path("missing-dir/RECORD.DAT")));
    EXPECT_EQ(w.LastError().step, recorder::FileStep::Create);
    EXPECT_EQ(w.LastError().error, ENOENT);
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // Create looks at the name.
    std::ofstream(Path("old.dat")) << "old";
    EXPECT_FALSE(w.Create(Path("old.dat"))) << "an existing file is never appended to";
    EXPECT_EQ(ReadAll(Path("old.dat")), "old");
    EXPECT_FALSE(w.IsOpen());
    EXPECT_NE(recorder::FileErrorStatusText(w.LastError()).find("file not created"), std::string::npos);
}

TEST_F(RecordFile, DeleteReportsAFileThatStays) {
    std::ofstream(Path("a.dat")) << "x";
    recorder::FileError e;
    EXPECT_TRUE(recorder::DeleteFile(Path("a.dat"), &e));
    EXPECT_FALSE(recorder::FileExists(Path("a.dat")));
    EXPECT_TRUE(recorder::DeleteFile(Path("a.dat"), &e)) << "nothing there is nothing to delete";
    // An empty directory is the obstacle here. A call that also removes empty directories, as
    // std::filesystem::remove does, would succeed and break this check.
    std::filesystem::create_directories(dir_ / "dir.dat");
    EXPECT_FALSE(recorder::DeleteFile(Path("dir.dat"), &e));
    EXPECT_EQ(e.step, recorder::FileStep::Delete);
    EXPECT_EQ(recorder::FileErrorBoxText(e), "DATA-REC. ERROR - FILE!");
}

// With a file-size limit the system takes part of a line and then refuses: the writer cuts the file back to
// its last whole line and reports the write. Run in a child, whose limit does not reach this process.
TEST_F(RecordFile, FailedWriteLeavesTheFileAtItsLastWholeLine) {
    const std::string path = Path("full.dat");
    const std::string header = recorder::HeaderText(Info(0, 0.0, 100));
    const std::string line = recorder::SampleLine({812, 400, 1212, 5120000, 2}, false);
    // Room for the header, three lines and half of a fourth, so the fourth Append is the one that
    // gets cut off partway.
    const rlim_t limit = header.size() + 3 * line.size() + line.size() / 2;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default SIGXFSZ ends the process. Ignored, it lets the write return EFBIG, which is
        // the error the writer has to report.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit rl{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &rl);
        recorder::RecordFileWriter w;
        // The child reports through its exit code: 100 to 103 name a failed step, smaller values
        // are the number of whole lines. It leaves with _exit so that it does not run the parent's
        // exit handlers or flush its copied buffers.
        if (!w.Create(path) || !w.Append(header))
            ::_exit(100);
        int whole = 0;
        // The cap of 50 ends the loop if the limit is not enforced; the count then differs from
        // the expected 3.
        while (whole < 50 && w.Append(line))
            ++whole;
        if (w.LastError().step != recorder::FileStep::Write || w.LastError().error != EFBIG)
            ::_exit(101);
        if (w.Append(line)) // a later write fails again rather than leaving a gap
            ::_exit(102);
        ::_exit(w.Close() && w.Length() == header.size() + whole * line.size() ? whole : 103);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child ended by a signal has no exit code, so this comes before WEXITSTATUS.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3) << "lines written whole before the limit";
    const std::string text = ReadAll(path);
    EXPECT_EQ(text, header + line + line + line);
}

TEST_F(RecordFile, EveryAppendIsInTheFileAtOnce) {
    recorder::RecordFileWriter w;
    ASSERT_TRUE(w.Create(Path("r.dat")));
    ASSERT_TRUE(w.Append("a\r\n"));
    // The writer is still open while a second stream reads the file, so the line must have reached
    // the system during Append and not at Close.
    EXPECT_EQ(ReadAll(Path("r.dat")), "a\r\n") << "nothing is held back in a buffer of the tool";
    ASSERT_TRUE(w.Append("b\r\n"));
    EXPECT_EQ(ReadAll(Path("r.dat")), "a\r\nb\r\n");
    EXPECT_TRUE(w.Close());
    EXPECT_FALSE(w.IsOpen());
}

} // namespace

namespace {

TEST(RecorderFileChoice, TheDatTypeIsForced) {
    // The type is compared without regard to case and kept as typed. A dot in a directory name
    // does not count as a type, and a bare ".dat" counts as a name without one, so it gets the
    // type added.
    const std::pair<const char*, const char*> cases[] = {
        {"/home/u/RECORD.DAT", "/home/u/RECORD.DAT"}, {"/home/u/run.dat", "/home/u/run.dat"},
        {"/home/u/run.Dat", "/home/u/run.Dat"},       {"/home/u/run", "/home/u/run.dat"},
        {"/home/u/run.txt", "/home/u/run.txt.dat"},   {"/home/u.dat/run", "/home/u.dat/run.dat"},
        {"/home/u/.dat", "/home/u/.dat.dat"},         {"run", "run.dat"},
    };
    for (const auto& [chosen, expected] : cases)
        EXPECT_EQ(recorder::WithRecorderExtension(chosen), expected) << chosen;
}

} // namespace
