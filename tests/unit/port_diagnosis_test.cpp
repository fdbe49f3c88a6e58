// What keeps a serial device from opening: the kind of file a path names, the lock file of its device in a
// lock folder of the test's own (its owner running, ended, replaced by another program, or on another host),
// and the processes that have a file open.
#include "core/port_diagnosis.h"

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Handed to posix_spawnp below, so that the child runs with this process's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using portcheck::PathKind;

// A temporary folder, removed with the object.
class TempFolder {
  public:
    TempFolder() {
        // mkdtemp writes the generated name over the X characters in place, so the pattern must be
        // a writable string. If it fails, path_ stays empty, which is why the tests assert on
        // path() before they build file names from it.
        std::string pattern = (fs::temp_directory_path() / "korva-port-XXXXXX").string();
        path_ = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    // The overload with an error code reports a failed removal through its argument instead of
    // throwing, as an exception leaving a destructor would end the test program.
    ~TempFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    // A copy would remove the same folder a second time, possibly while the other object still
    // uses it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// Takes the name from the executable that the kernel links for this process, so it does not depend
// on how the test was started.
std::string OwnProgram() {
    return fs::read_symlink("/proc/self/exe").filename().string();
}

std::string HostName() {
    // The buffer is zeroed and its last byte is withheld from gethostname, so even a name cut to
    // fit stays terminated.
    char name[HOST_NAME_MAX + 1] = {};
    gethostname(name, sizeof name - 1);
    return name;
}

// The pid of a process that has ended (and been reaped).
long long EndedPid() {
    // The child leaves through _exit at once, so it neither runs the exit handlers nor flushes the
    // output buffers it inherited from the test.
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    // Until it is waited for, an ended child remains as a zombie whose pid still exists, and a
    // check by pid could take it for running.
    waitpid(child, nullptr, 0);
    return child;
}

TEST(PortPaths, KindOfFileThePathNames) {
    TempFolder dir;
    ASSERT_FALSE(dir.path().empty());
    const std::string file = dir.path() + "/file";
    std::ofstream(file) << "x";
    ASSERT_EQ(mkfifo((dir.path() + "/fifo").c_str(), 0600), 0);
    // The link is expected to be classified as Directory, so the classification must follow links
    // to their target.
    fs::create_directory_symlink(dir.path(), dir.path() + "/link-to-dir");
    // An empty text means there is nothing to object to at this stage, as for a missing path or a
    // character device. A path below a regular file fails with a different system error than an
    // absent name, yet both must come out as Missing.
    const struct {
        std::string path;
        PathKind kind;
        std::string text;
    } cases[] = {
        {dir.path() + "/none", PathKind::Missing, ""},
        {dir.path() + "/file/below", PathKind::Missing, ""},
        {dir.path(), PathKind::Directory, dir.path() + " is not a serial device: it is a directory."},
        {dir.path() + "/link-to-dir", PathKind::Directory,
         dir.path() + "/link-to-dir is not a serial device: it is a directory."},
        {file, PathKind::RegularFile, file + " is not a serial device: it is a regular file."},
        {dir.path() + "/fifo", PathKind::Other, dir.path() + "/fifo is not a serial device."},
        {"/dev/null", PathKind::CharacterDevice, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(portcheck::ClassifyPath(c.path), c.kind);
        EXPECT_EQ(portcheck::NotSerialDeviceText(c.path, c.kind), c.text);
    }
}

// The prefix /dev/ is dropped and the remaining slashes become underscores, so /dev/pts/3 gives
// pts_3. A path outside /dev keeps its leading slash as an underscore, which gives the three-part
// name _tmp_sim_ttyKORVA.
TEST(PortLocks, LockFileIsNamedAsQtNamesIt) {
    EXPECT_EQ(portcheck::LockFileName("/dev/ttyUSB0"), "LCK..ttyUSB0");
    EXPECT_EQ(portcheck::LockFileName("/dev/pts/3"), "LCK..pts_3");
    EXPECT_EQ(portcheck::LockFileName("/tmp/sim/ttyKORVA"), "LCK.._tmp_sim_ttyKORVA");
    EXPECT_EQ(portcheck::LockFolders().front(), "/var/lock");
}

struct LockCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    // The lock file's text from the owner's pid and the test's program and host name.
    std::string (*contents)(long long pid, const std::string& program, const std::string& host);
    bool ownPid; // the owner is this test, else a process that has ended
    // Expected result, separate from ownPid: a live pid does not count as the owner running when
    // the program name or the host does not match.
    bool running;
    bool otherHost;
    const char* program; // null: this test's program
    // The text with FILE and PID for the lock file and the owner's pid, PROGRAM for this test's program.
    const char* text;
};

class PortLockFile : public testing::TestWithParam<LockCase> {};

// The search resumes behind the inserted text, so a replacement that itself contains the searched
// word is not replaced again and the loop ends. The searched word must not be empty, since it
// would be found at every position.
std::string Replaced(std::string text, const std::string& what, const std::string& with) {
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

TEST_P(PortLockFile, OwnerProgramAndWhetherItStillRunsAreRead) {
    const LockCase& c = GetParam();
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const long long pid = c.ownPid ? getpid() : EndedPid();
    const std::string file = folder.path() + "/LCK..ttyUSB0";
    std::ofstream(file) << c.contents(pid, OwnProgram(), HostName());

    // The first folder does not exist, so the search has to pass over it and go on to the second.
    const auto lock = portcheck::FindPortLock("/dev/ttyUSB0", {folder.path() + "/none", folder.path()});
    ASSERT_TRUE(lock.has_value());
    EXPECT_EQ(lock->file, file);
    EXPECT_EQ(lock->pid, pid);
    EXPECT_EQ(lock->program, c.program ? std::string(c.program) : OwnProgram());
    EXPECT_EQ(lock->running, c.running);
    EXPECT_EQ(lock->otherHost, c.otherHost);
    EXPECT_FALSE(lock->otherUser);
    // The search is case-sensitive: only the capital placeholders are filled in, while the words
    // "lock file" and "program" in the sentence stay as they are.
    const std::string text = Replaced(Replaced(Replaced(c.text, "FILE", file), "PID", std::to_string(pid)),
                                      "PROGRAM", OwnProgram());
    EXPECT_EQ(portcheck::PortLockText(*lock), text);
}

INSTANTIATE_TEST_SUITE_P(
    Owners, PortLockFile,
    testing::Values(
        LockCase{
            "QtLockOfARunningProgram",
            [](long long pid, const std::string& program, const std::string& host) {
                return std::to_string(pid) + "\n" + program + "\n" + host + "\n";
            },
            true, true, false, nullptr,
            "The port is in use by another program: PROGRAM (pid PID) holds its lock file FILE and still "
            "runs. Close that program."},
        LockCase{
            "QtLockOfAnEndedProgram",
            [](long long pid, const std::string&, const std::string& host) {
                // Two more lines follow the host name here; the pid, program and host must still
                // be read from the first three.
                return std::to_string(pid) + "\nkorva-qz-vador\n" + host + "\nmachine-id\nboot-id\n";
            },
            false, false, false, "korva-qz-vador",
            "The port is locked by a program that no longer runs: korva-qz-vador (pid PID) left the lock "
            "file FILE. Remove the stale lock file: rm FILE"},
        LockCase{
            "PidTakenOverByAnotherProgram",
            [](long long pid, const std::string&, const std::string& host) {
                // The pid is that of this live test, but the file names another program. The
                // number has been reused, so the lock counts as stale although a process with that
                // pid exists.
                return std::to_string(pid) + "\nkorva-qz-vador\n" + host + "\n";
            },
            true, false, false, "korva-qz-vador",
            "The port is locked by a program that no longer runs: korva-qz-vador (pid PID) left the lock "
            "file FILE. Remove the stale lock file: rm FILE"},
        LockCase{
            "UucpLockOfARunningProcess",
            [](long long pid, const std::string&, const std::string&) {
                // The pid is right-aligned to ten places: 1234 becomes six spaces and 1234. With
                // the line break and the terminator that takes 12 of the 16 bytes. The file holds
                // no program name, so the expected one can only come from the running process.
                char line[16];
                std::snprintf(line, sizeof line, "%10lld\n", pid);
                return std::string(line);
            },
            true, true, false, nullptr,
            "The port is in use by another program: PROGRAM (pid PID) holds its lock file FILE and still "
            "runs. Close that program."},
        LockCase{
            "UucpLockOfAnEndedProcess",
            [](long long pid, const std::string&, const std::string&) {
                // With neither a name in the file nor a process to ask, the program stays empty
                // and the message speaks of the pid alone.
                return "      " + std::to_string(pid) + "\n";
            },
            false, false, false, "",
            "The port is locked by a program that no longer runs: pid PID left the lock file FILE. Remove "
            "the stale lock file: rm FILE"},
        LockCase{
            "LockFromAnotherHost",
            [](long long pid, const std::string&, const std::string&) {
                // The pid exists on this machine, but it belongs to the other host's numbering, so
                // running must be false and the message must not call the lock stale.
                return std::to_string(pid) + "\nminicom\nbench-pc-7\n";
            },
            true, false, true, "minicom",
            "The port is locked from the host bench-pc-7: minicom (pid PID) holds its lock file FILE. Close "
            "that program there, or remove the lock file if it no longer runs."}),
    [](const testing::TestParamInfo<LockCase>& tested) { return std::string(tested.param.name); });

TEST(PortLocks, NoLockFileOrOneWithoutAPidHoldsNothing) {
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    EXPECT_FALSE(portcheck::FindPortLock("/dev/ttyUSB0", {folder.path()}).has_value()) << "no lock file";
    // Each text overwrites the one before. Zero is not accepted as a pid, and "12ab" must be
    // refused as a whole rather than read as 12.
    for (const char* text : {"", "\n", "korva-qz-vador\n", "0\nkorva-qz-vador\n", "12ab\n"}) {
        std::ofstream(folder.path() + "/LCK..ttyUSB0") << text;
        EXPECT_FALSE(portcheck::FindPortLock("/dev/ttyUSB0", {folder.path()}).has_value()) << text;
    }
}

TEST(PortHolders, ProcessesThatHaveTheDeviceOpenAreNamed) {
    TempFolder dir;
    ASSERT_FALSE(dir.path().empty());
    const std::string file = dir.path() + "/device";
    std::ofstream(file) << "";
    // A sleep with the file as its input holds it open; this process's own descriptors do not count.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 0 of the child is opened on the file before sleep starts, so the file stays open
    // for as long as sleep runs.
    posix_spawn_file_actions_addopen(&actions, 0, file.c_str(), O_RDONLY, 0);
    char sleepName[] = "sleep";
    char seconds[] = "30";
    char* argv[] = {sleepName, seconds, nullptr};
    pid_t holder = -1;
    ASSERT_EQ(posix_spawnp(&holder, "sleep", &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // Stays open until the test ends, so that this process would appear as a second holder if its
    // own descriptors were counted.
    std::ifstream own(file);

    std::vector<std::string> holders;
    // At most 500 tries with 10 ms pauses give the child about five seconds, well within the 30 it
    // sleeps.
    for (int tries = 0; tries < 500 && holders.empty(); ++tries) {
        holders = portcheck::ProcessesHolding(file);
        if (holders.empty())
            usleep(10000); // until the child has run exec and opened it
    }
    // The child is ended and reaped before the assertion, which would otherwise leave the function
    // on failure with sleep still running.
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    ASSERT_EQ(holders, std::vector<std::string>{"sleep (pid " + std::to_string(holder) + ")"});
    EXPECT_EQ(portcheck::PortBusyText(holders),
              "The port is in use by another program: sleep (pid " + std::to_string(holder) + ").");
    EXPECT_EQ(portcheck::PortBusyText({}), "The port is in use by another program.");
    EXPECT_TRUE(portcheck::ProcessesHolding(dir.path() + "/none").empty());
}

} // namespace
