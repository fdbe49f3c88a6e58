// korva-cli run as a process against simulators: the parameter round trip, a write the sensor does not keep,
// refused sensors, ports by number and in use, monitor ended by Ctrl-C, a killed recording, and a batch in
// which one sensor dies.
#include "core/frame_codec.h"
#include "core/port_diagnosis.h"
#include "link/sensor_link.h"
#include "support/port_scene.h"
#include "support/ser2net_process.h"
#include "support/sim_process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using Bytes = SimProcess::Bytes;

// Result of one finished run. An exit of -1 stands for a program that crashed or had to be killed,
// so it cannot be mistaken for one of the codes 0 to 5 that the tests expect.
struct CliRun {
    int exit = -1;
    QString out;
    QString err;
    // Splits at the line feed alone, so a carriage return would stay at the end of its line. Empty
    // lines are dropped, which lets a test compare the whole output with a list.
    QStringList outLines() const { return out.split('\n', Qt::SkipEmptyParts); }
};

QStringList Args(std::initializer_list<QString> list) {
    return QStringList(list);
}

// korva-cli reads no settings file of the build tree: a test names its own, or none.
QStringList Hermetic(const QStringList& args) {
    // A test's own settings file wins. Otherwise the option goes at the end, so even an empty
    // argument list reaches the program with --settings and nothing else.
    if (args.contains("--settings"))
        return args;
    return args + QStringList{"--settings", "/nonexistent/QZ-Vador.ini"};
}

CliRun RunProgram(const QString& program, const QStringList& args, int timeoutMs,
                  const QProcessEnvironment& env) {
    QProcess p;
    if (!env.isEmpty())
        p.setProcessEnvironment(env);
    p.start(program, Hermetic(args));
    CliRun r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        ADD_FAILURE() << "korva-cli did not end: " << args.join(' ').toStdString();
        return r;
    }
    r.exit = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// The korva-cli of the build tree, a portable program: its backups go beside it.
CliRun RunCli(const QStringList& args, int timeoutMs = 20000, const QProcessEnvironment& env = {}) {
    return RunProgram(KORVA_CLI_PATH, args, timeoutMs, env);
}

// A copy of korva-cli in a folder of its own, installed (without the portable marker) or portable, with the
// user's data folder where a test wants it.
struct CliCopy {
    CliCopy(const QString& folder, bool portable) : program(folder + "/korva-cli") {
        ready = QDir().mkpath(folder) && QFile::copy(KORVA_CLI_PATH, program) &&
                (!portable || WriteMarker(folder + "/QZ-Vador.portable"));
    }
    static bool WriteMarker(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly);
    }
    CliRun run(const QStringList& args, const QString& dataHome) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", dataHome);
        return RunProgram(program, args, 20000, env);
    }
    QString program;
    bool ready = false;
};

// The files of a backup folder, by name.
QStringList Backups(const QString& folder) {
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

QString Port(const SimProcess& sim) {
    return QString::fromStdString(sim.linkPath());
}

// Word 1 of a frame occupies bytes 2 and 3, and the second of them is enough to tell the commands
// apart here. The frame must have at least four bytes; the length is not checked.
std::uint8_t CommandOf(const Bytes& frame) {
    return frame[3];
}

std::size_t CountCommand(const SimProcess& sim, int command) {
    return sim.countReceivedFrames([command](const Bytes& f) { return CommandOf(f) == command; });
}

// A file that cannot be opened gives the same empty text as an empty file, so callers check the
// content. Without the Text flag, CR LF arrives unchanged and can be compared.
QString ReadText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

// Latin-1 turns each QString unit into one byte, which is why the byte count can be compared with
// text.size(). The file is closed on return, before a test hands its name to the program.
bool WriteText(const QString& path, const QString& text) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text.toLatin1()) == text.size();
}

// The parameter file with `key` set to `value`.
QString WithValue(const QString& fileText, const QString& key, const QString& value) {
    QString text = fileText;
    // The key is escaped because it may hold pattern characters, and the match stops before the
    // carriage return: "Teach-Value = 512" CR LF becomes "Teach-Value = 640" CR LF. A key that is
    // absent leaves the text as it was, without a report, and a key present in both sections would
    // change in both.
    text.replace(QRegularExpression("^" + QRegularExpression::escape(key) + " = [^\r\n]*",
                                    QRegularExpression::MultilineOption),
                 key + " = " + value);
    return text;
}

// Waits (driving nothing but time) until `done` holds; false after `limit`.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 10000ms) {
    // The steady clock keeps the limit independent of changes to the system time. The condition is
    // tested before the deadline, so one that came true during the last sleep still counts.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QThread::msleep(10);
    }
    return true;
}

// Googletest builds a new fixture for each test, so files with the same name in two tests do not
// meet. The directory is removed with the fixture.
class CliTest : public testing::Test {
  protected:
    QString file(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

// A sensor behind a network serial server, raw and RFC 2217: ser2net in front of the simulator. Each protocol
// has a server and sensor of its own: ser2net may still hold the device of a connection just closed when the
// next one comes, and turns that one away.
TEST_F(CliTest, SensorBehindANetworkServerIsIdentifiedAndRead) {
    for (const bool rfc2217 : {true, false}) {
        SimProcess sim({"--no-line-time"});
        ASSERT_TRUE(sim.started()) << sim.error();
        Ser2netProcess server(sim.linkPath());
        ASSERT_TRUE(server.started()) << server.error();
        const std::string url = rfc2217 ? server.rfc2217Url() : server.rawUrl();
        SCOPED_TRACE(url);
        const QString port = QString::fromStdString(url);
        const CliRun identify = RunCli(Args({"identify", "--port", port}));
        EXPECT_EQ(identify.exit, 0) << identify.err.toStdString();
        const CliRun get = RunCli(Args({"get", "--from", "ram", "--port", port}));
        EXPECT_EQ(get.exit, 0) << get.err.toStdString();
        EXPECT_TRUE(get.out.contains("Teach-Value = 512\r\n")) << get.out.toStdString();
        if (!rfc2217)
            continue;
        server.kill();
        const CliRun gone = RunCli(Args({"identify", "--port", port}));
        EXPECT_EQ(gone.exit, 3) << "no answer: the server is not there";
        EXPECT_FALSE(gone.err.isEmpty());
    }
}

TEST_F(CliTest, EditedValueSentToRamIsTheOneFieldThatDiffers) {
    SimProcess sim({"--no-line-time"});
    ASSERT_TRUE(sim.started()) << sim.error();
    const QString port = Port(sim);
    ASSERT_EQ(RunCli(Args({"get", "--from", "ram", "-o", file("before.ini"), "--port", port})).exit, 0);
    const QString before = ReadText(file("before.ini"));
    ASSERT_TRUE(before.contains("Teach-Value = 512\r\n")) << before.toStdString();
    // Without -o the same bytes go to stdout, written at their own time.
    const QRegularExpression written("^Written = [^\r\n]*", QRegularExpression::MultilineOption);
    EXPECT_EQ(RunCli(Args({"get", "--from", "ram", "--port", port})).out.replace(written, "Written ="),
              QString(before).replace(written, "Written ="));
    ASSERT_TRUE(WriteText(file("edited.ini"), WithValue(before, "Teach-Value", "640")));

    const CliRun put = RunCli(Args({"--port", port, "put", file("edited.ini"), "--to", "ram"}));
    EXPECT_EQ(put.exit, 0) << put.err.toStdString();
    ASSERT_EQ(RunCli(Args({"get", "--from", "ram", "-o", file("after.ini"), "--port", port})).exit, 0);

    const CliRun diff = RunCli(Args({"diff", file("before.ini"), file("after.ini")}));
    EXPECT_EQ(diff.exit, 1);
    EXPECT_EQ(diff.outLines(), QStringList{"Teach [pixel] (PARA0 Teach-Value): 512 | 640"});
    // The sensor's RAM and the edited file agree; EEPROM kept the old value.
    EXPECT_EQ(RunCli(Args({"diff", file("edited.ini"), "ram", "--port", port})).exit, 0);
    const CliRun eeprom = RunCli(Args({"diff", "ram", "eeprom", "--port", port, "--json"}));
    EXPECT_EQ(eeprom.exit, 1);
    const QJsonObject result = QJsonDocument::fromJson(eeprom.out.toUtf8()).object();
    EXPECT_FALSE(result.value("equal").toBool());
    EXPECT_EQ(result.value("differences").toArray().size(), 1);
}

// Files of a 2048-pixel sensor, compared without it: nothing judges them against a profile the sensor may not
// have. With the sensor attached its profile does.
TEST_F(CliTest, FilesAreComparedAsWrittenWithoutASensor) {
    SimProcess sim(
        {"--no-line-time", "--max-pixel", "2048", "--param", "both:0:5=2047", "--param", "eeprom:0:6=640"});
    ASSERT_TRUE(sim.started()) << sim.error();
    const QString port = Port(sim);
    ASSERT_EQ(RunCli(Args({"get", "--from", "ram", "-o", file("ram.ini"), "--port", port})).exit, 0);
    ASSERT_EQ(RunCli(Args({"get", "--from", "eeprom", "-o", file("eeprom.ini"), "--port", port})).exit, 0);
    ASSERT_TRUE(ReadText(file("ram.ini")).contains("Eval-End = 2047\r\n"));

    const CliRun offline = RunCli(Args({"diff", file("ram.ini"), file("eeprom.ini")}));
    EXPECT_EQ(offline.exit, 1);
    EXPECT_EQ(offline.outLines(), QStringList{"Teach [pixel] (PARA0 Teach-Value): 512 | 640"});
    EXPECT_TRUE(offline.err.isEmpty()) << offline.err.toStdString();

    const CliRun attached = RunCli(Args({"diff", file("ram.ini"), "ram", "--port", port}));
    EXPECT_EQ(attached.exit, 0);
    EXPECT_TRUE(attached.err.isEmpty()) << attached.err.toStdString();
    ASSERT_TRUE(WriteText(file("wide.ini"), WithValue(ReadText(file("ram.ini")), "Eval-End", "4000")));
    const CliRun judged = RunCli(Args({"diff", file("wide.ini"), "ram", "--port", port}));
    EXPECT_TRUE(judged.err.contains("out of range (Eval-End)")) << judged.err.toStdString();
}

// A file cut short lacks its last keys: each is reported missing, never compared by a value it does not hold.
TEST_F(CliTest, KeysATruncatedFileLacksAreReportedMissing) {
    SimProcess sim({"--no-line-time"});
    ASSERT_TRUE(sim.started()) << sim.error();
    const QString port = Port(sim);
    ASSERT_EQ(RunCli(Args({"get", "--from", "ram", "-o", file("full.ini"), "--port", port})).exit, 0);
    const QString full = ReadText(file("full.ini"));
    const qsizetype cut = full.indexOf("um-Slope = ");
    ASSERT_GT(cut, 0);
    ASSERT_TRUE(WriteText(file("cut.ini"), full.left(cut)));
    ASSERT_TRUE(WriteText(file("wide.ini"),
                          WithValue(WithValue(full, "um-Slope", "10000"), "um-Slope-Width", "10000")));

    const CliRun wide = RunCli(Args({"diff", file("wide.ini"), file("cut.ini")}));
    EXPECT_EQ(wide.exit, 1);
    EXPECT_EQ(wide.outLines(), QStringList({"Slope (PARA1 um-Slope): 9.765625 um/pixel | missing",
                                            "Width (PARA1 um-Slope-Width): 9.765625 um/pixel | missing"}));
    EXPECT_TRUE(wide.err.contains("2 keys missing")) << wide.err.toStdString();
    // The same value as the set would hold for it is no reason to call a missing key equal.
    const CliRun sensor = RunCli(Args({"diff", file("cut.ini"), "ram", "--port", port}));
    EXPECT_EQ(sensor.exit, 1);
    EXPECT_EQ(sensor.outLines(), QStringList({"Slope (PARA1 um-Slope): missing | 1 um/pixel",
                                              "Width (PARA1 um-Slope-Width): missing | 1 um/pixel"}));
    const CliRun json = RunCli(Args({"diff", file("full.ini"), file("cut.ini"), "--json"}));
    const QJsonArray diffs =
        QJsonDocument::fromJson(json.out.toUtf8()).object().value("differences").toArray();
    ASSERT_EQ(diffs.size(), 2);
    const QJsonObject slope = diffs[0].toObject();
    EXPECT_EQ(slope.value("key").toString(), "um-Slope");
    EXPECT_EQ(slope.value("a").toString(), "1");
    EXPECT_TRUE(slope.value("b").isNull());
    EXPECT_TRUE(slope.value("b_missing").toBool());
    // Missing on both sides: no difference.
    EXPECT_EQ(RunCli(Args({"diff", file("cut.ini"), file("cut.ini")})).exit, 0);
}

TEST_F(CliTest, WriteTheSensorDoesNotKeepFailsTheReadBack) {
    SimProcess sim({"--no-line-time", "--discard-writes"});
    ASSERT_TRUE(sim.started()) << sim.error();
    const QString port = Port(sim);
    ASSERT_EQ(RunCli(Args({"get", "--from", "eeprom", "-o", file("p.ini"), "--port", port})).exit, 0);
    ASSERT_TRUE(WriteText(file("p.ini"), WithValue(ReadText(file("p.ini")), "um-Slope", "2560")));
    const CliRun put = RunCli(Args({"put", file("p.ini"), "--to", "eeprom", "--no-backup", "--port", port}));
    EXPECT_EQ(put.exit, 1);
    EXPECT_EQ(put.outLines(), QStringList{"Slope (PARA1 um-Slope): 2.5 sent, sensor holds 1 um/pixel"});
    EXPECT_EQ(CountCommand(sim, frame::CMD_WRITE_EEPROM), 2u);
}

// The sensor takes the two frames of a write 0.1 s apart, as from the window.
TEST_F(CliTest, PutPausesBetweenItsTwoFrames) {
    SimProcess sim({"--no-line-time", "--log-times"});
    ASSERT_TRUE(sim.started()) << sim.error();
    const QString port = Port(sim);
    ASSERT_EQ(RunCli(Args({"get", "--from", "ram", "-o", file("p.ini"), "--port", port})).exit, 0);
    sim.markLog();
    ASSERT_EQ(RunCli(Args({"put", file("p.ini"), "--to", "ram", "--port", port})).exit, 0);
    std::vector<double> writes;
    for (const SimProcess::TimedRequest& r : sim.timedRequests())
        if (CommandOf(r.bytes) == frame::CMD_WRITE_RAM)
            writes.push_back(r.seconds);
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_GE(writes[1] - writes[0], 0.095) << "seconds between frame 0 and frame 1";
}

TEST_F(CliTest, DryRunAndPartialFilesWriteNothing) {
    SimProcess sim({"--no-line-time"});
    ASSERT_TRUE(sim.started()) << sim.error();
    const QString port = Port(sim);
    ASSERT_TRUE(WriteText(file("part.ini"), "[PARA0]\r\nTeach-Value = 300\r\n"));
    const CliRun refused = RunCli(Args({"put", file("part.ini"), "--to", "ram", "--port", port}));
    EXPECT_EQ(refused.exit, 5);
    EXPECT_TRUE(refused.err.contains("read only in part")) << refused.err.toStdString();
    EXPECT_EQ(CountCommand(sim, frame::CMD_ECHO), 0u) << "a file that cannot be used touches no sensor";
    const CliRun dry =
        RunCli(Args({"put", file("part.ini"), "--to", "ram", "--partial", "--dry-run", "--port", port}));
    EXPECT_EQ(dry.exit, 0) << dry.err.toStdString();
    EXPECT_EQ(dry.outLines(), QStringList{"Teach [pixel] (PARA0 Teach-Value): 512 -> 300"});
    EXPECT_EQ(CountCommand(sim, frame::CMD_WRITE_RAM), 0u);
    // With --partial the keys the file lacks keep what RAM holds.
    EXPECT_EQ(RunCli(Args({"put", file("part.ini"), "--to", "ram", "--partial", "--port", port})).exit, 0);
    EXPECT_EQ(CountCommand(sim, frame::CMD_WRITE_RAM), 2u);
}

// Before a write to EEPROM, what EEPROM held goes into a backup in the user's data folder, a new file for
// each write, named by the sensor's model, firmware and time; it restores what was there.
TEST_F(CliTest, PutToEepromBacksUpWhatEepromHeldFirst) {
    SimProcess sim({"--no-line-time", "--param", "eeprom:0:6=640"});
    ASSERT_TRUE(sim.started()) << sim.error();
    const QString port = Port(sim);
    const CliCopy cli(file("bin"), false);
    ASSERT_TRUE(cli.ready);
    const QString data = file("data");
    const QString folder = data + "/KORVA-QZ-Vador/backups";
    ASSERT_EQ(cli.run(Args({"get", "--from", "eeprom", "-o", file("held.ini"), "--port", port}), data).exit,
              0);
    ASSERT_EQ(cli.run(Args({"get", "--from", "ram", "-o", file("ram.ini"), "--port", port}), data).exit, 0);
    EXPECT_FALSE(QFileInfo::exists(folder)) << "reading makes no backup";

    const CliRun put = cli.run(Args({"put", file("ram.ini"), "--to", "eeprom", "--port", port}), data);
    ASSERT_EQ(put.exit, 0) << put.err.toStdString();
    const QStringList backups = Backups(folder);
    ASSERT_EQ(backups.size(), 1);
    EXPECT_TRUE(QRegularExpression(R"(^KORVA-QZ-B4-PUL2_FW3\.15_\d{4}-\d\d-\d\dT\d\d-\d\d-\d\d_eeprom\.ini$)")
                    .match(backups[0])
                    .hasMatch())
        << backups[0].toStdString();
    const QString backup = folder + "/" + backups[0];
    EXPECT_TRUE(put.err.contains(backup)) << put.err.toStdString();
    // The backup holds EEPROM as it was, and names where it came from.
    EXPECT_EQ(cli.run(Args({"diff", file("held.ini"), backup}), data).exit, 0);
    EXPECT_EQ(cli.run(Args({"diff", backup, "eeprom", "--port", port}), data).outLines(),
              QStringList{"Teach [pixel] (PARA0 Teach-Value): 640 | 512"});
    const QString text = ReadText(backup);
    for (const char* line : {"\r\n\r\n[SOURCE]\r\nModel = KORVA-QZ-B4-PUL2\r\n",
                             "\r\nFirmware = KORVA-QZ-B4-PUL2 FW V3.15 SIMULATOR\r\nMemory = EEPROM\r\n",
                             "\r\nProgram = korva-cli "})
        EXPECT_TRUE(text.contains(line)) << line;

    // A second write keeps the first backup and adds its own, named in the JSON output.
    const CliRun json = cli.run(Args({"put", backup, "--to", "eeprom", "--port", port, "--json"}), data);
    ASSERT_EQ(json.exit, 0) << json.err.toStdString();
    const QString second =
        QJsonDocument::fromJson(json.out.toUtf8()).object().value("backup_file").toString();
    EXPECT_EQ(Backups(folder).size(), 2);
    EXPECT_TRUE(QFileInfo(second).isFile()) << second.toStdString();
    EXPECT_NE(second, backup);
    EXPECT_EQ(cli.run(Args({"diff", second, file("ram.ini")}), data).exit, 0);
    // The write restored what EEPROM held.
    EXPECT_EQ(cli.run(Args({"diff", file("held.ini"), "eeprom", "--port", port}), data).exit, 0);

    // No backup without a write to EEPROM, or when told so.
    for (const QStringList& args : {Args({"--to", "eeprom", "--no-backup"}),
                                    Args({"--to", "eeprom", "--dry-run"}), Args({"--to", "ram"})}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const CliRun other = cli.run(Args({"put", file("ram.ini"), "--port", port}) + args, data);
        EXPECT_EQ(other.exit, 0) << other.err.toStdString();
        EXPECT_FALSE(other.err.contains("backed up")) << other.err.toStdString();
        EXPECT_EQ(Backups(folder).size(), 2);
    }
    EXPECT_EQ(CountCommand(sim, frame::CMD_WRITE_EEPROM), 6u);
}

// A portable program keeps its backups beside itself, whatever the user's data folder.
TEST_F(CliTest, PortableProgramKeepsItsBackupsBesideItself) {
    SimProcess sim({"--no-line-time"});
    ASSERT_TRUE(sim.started()) << sim.error();
    const QString port = Port(sim);
    const CliCopy cli(file("portable"), true);
    ASSERT_TRUE(cli.ready);
    ASSERT_EQ(cli.run(Args({"get", "--from", "ram", "-o", file("p.ini"), "--port", port}), file("data")).exit,
              0);
    const CliRun put = cli.run(Args({"put", file("p.ini"), "--to", "eeprom", "--port", port}), file("data"));
    ASSERT_EQ(put.exit, 0) << put.err.toStdString();
    EXPECT_EQ(Backups(file("portable/backups")).size(), 1);
    EXPECT_FALSE(QFileInfo::exists(file("data")));
}

// A backup that cannot be written stops the write before anything reaches EEPROM, and says where and why.
TEST_F(CliTest, BackupThatCannotBeWrittenStopsTheWrite) {
    SimProcess sim({"--no-line-time"});
    ASSERT_TRUE(sim.started()) << sim.error();
    const QString port = Port(sim);
    const CliCopy cli(file("bin"), false);
    ASSERT_TRUE(cli.ready);
    ASSERT_TRUE(WriteText(file("plain"), "a file, no folder\n"));
    const QString data = file("plain/data");
    ASSERT_EQ(cli.run(Args({"get", "--from", "ram", "-o", file("p.ini"), "--port", port}), data).exit, 0);
    const CliRun put = cli.run(Args({"put", file("p.ini"), "--to", "eeprom", "--port", port}), data);
    EXPECT_EQ(put.exit, 5);
    EXPECT_TRUE(put.err.contains(data + "/KORVA-QZ-Vador/backups")) << put.err.toStdString();
    EXPECT_TRUE(put.err.contains("Not a directory")) << put.err.toStdString();
    EXPECT_TRUE(put.err.contains("--no-backup")) << put.err.toStdString();
    EXPECT_EQ(CountCommand(sim, frame::CMD_WRITE_EEPROM), 0u);
    EXPECT_EQ(CountCommand(sim, frame::CMD_READ_EEPROM), 2u) << "EEPROM was read for its backup";
    const CliRun json =
        cli.run(Args({"put", file("p.ini"), "--to", "eeprom", "--port", port, "--json"}), data);
    EXPECT_EQ(QJsonDocument::fromJson(json.out.toUtf8()).object().value("exit").toInt(), 5);
    EXPECT_EQ(CountCommand(sim, frame::CMD_WRITE_EEPROM), 0u);
}

struct RefusalCase {
    // Becomes the end of the test's name, so it must be unique among the cases and consist of
    // letters, digits and underscores.
    const char* name;
    std::vector<std::string> simArgs;
    int exit;
    const char* reason; // on stderr
};

// Takes no CliTest fixture, since these cases need no files.
class CliRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(CliRefusal, EndsWithTheWindowsReason) {
    const RefusalCase& c = GetParam();
    std::vector<std::string> args = c.simArgs;
    args.push_back("--no-line-time");
    SimProcess sim(args);
    ASSERT_TRUE(sim.started()) << sim.error();
    const CliRun r = RunCli(Args({"identify", "--port", Port(sim)}));
    EXPECT_EQ(r.exit, c.exit);
    EXPECT_TRUE(r.err.contains(c.reason)) << r.err.toStdString();
    // Nothing is read from or written to a refused sensor.
    EXPECT_EQ(CountCommand(sim, frame::CMD_READ_RAM), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Sensors, CliRefusal,
    testing::Values(
        RefusalCase{"MxSeries",
                    {"--firmware-text", "KORVA-MX-A1 FW V3.15"},
                    4,
                    "Incompatible hardware detected! Please use KORVA-MX-Vador software version!"},
        RefusalCase{
            "OldFirmware", {"--firmware-version", "309"}, 4, "Incompatible or older firmware detected!"},
        RefusalCase{
            "NewFirmware", {"--firmware-version", "319"}, 4, "Incompatible or newer firmware detected!"},
        RefusalCase{"Silent", {"--silent"}, 3, "Timeout-RS-232..."},
        // Stray bytes before the hardware reply on a noisy line shift its words; a family no profile knows
        // is as little a fact about the sensor.
        RefusalCase{"MisalignedHardwareReply",
                    {"--hw-word", "0=4660"},
                    3,
                    "Error reading HARDWARE-info! (the hardware reply is not aligned on its words"},
        RefusalCase{"UnknownFamily",
                    {"--family", "2560"},
                    3,
                    "Error reading HARDWARE-info! (the hardware reply names the family 2560, which no sensor "
                    "profile knows)"}),
    [](const testing::TestParamInfo<RefusalCase>& param) { return std::string(param.param.name); });

// monitor ended by its time leaves no request on the line: it exits once the last request it wrote has its
// answer, so that the next program on the port (the window, another monitor) never gets that answer in
// place of the one to its own first request, which would put two requests on the line from then on.
TEST_F(CliTest, MonitorEndsWithNoRequestLeftOnTheLine) {
    SimProcess sim({"--no-line-time", "--late-ms", "300"});
    ASSERT_TRUE(sim.started()) << sim.error();
    const CliRun r = RunCli(Args({"monitor", "--port", Port(sim), "--seconds", "0.5"}));
    EXPECT_EQ(r.exit, 0) << r.err.toStdString();
    // Read as the process has ended: an answer the sensor sends later would be logged only later.
    std::size_t answers = 0;
    for (const SimProcess::Traffic& t : sim.traffic())
        answers += t.sent && t.bytes.size() > 3 && t.bytes[3] == frame::CMD_RUN;
    EXPECT_GE(CountCommand(sim, frame::CMD_RUN), 1u);
    EXPECT_EQ(answers, CountCommand(sim, frame::CMD_RUN)) << "run requests left without their answer";
}

// The fields of a hardware reply that cannot be the sensor's are not reported as the sensor's.
TEST_F(CliTest, AMisalignedHardwareReplyIsNoIdentification) {
    SimProcess sim({"--no-line-time", "--hw-word", "0=4660"});
    ASSERT_TRUE(sim.started()) << sim.error();
    const CliRun text = RunCli(Args({"identify", "--port", Port(sim)}));
    EXPECT_FALSE(text.out.contains("model code")) << text.out.toStdString();
    EXPECT_FALSE(text.out.contains("firmware version")) << text.out.toStdString();
    const CliRun json = RunCli(Args({"identify", "--port", Port(sim), "--json"}));
    const QJsonObject id = QJsonDocument::fromJson(json.out.toUtf8()).object();
    EXPECT_EQ(id.value("verdict").toString(), "hardware-not-read");
    EXPECT_FALSE(id.contains("model_code"));
    EXPECT_FALSE(id.contains("family"));
}

TEST_F(CliTest, PortNumberIsResolvedThroughThePortsOfTheSettingsFile) {
    SimProcess sim({"--no-line-time"});
    ASSERT_TRUE(sim.started()) << sim.error();
    ASSERT_TRUE(WriteText(file("QZ-Vador.ini"), "[PORTS]\r\nCOM7 = " + Port(sim) + "\r\n"));
    const CliRun r = RunCli(Args({"identify", "--port", "7", "--settings", file("QZ-Vador.ini"), "--json"}));
    EXPECT_EQ(r.exit, 0) << r.err.toStdString();
    const QJsonObject id = QJsonDocument::fromJson(r.out.toUtf8()).object();
    EXPECT_EQ(id.value("device").toString(), Port(sim));
    EXPECT_EQ(id.value("verdict").toString(), "identified");
    EXPECT_EQ(id.value("firmware_version").toString(), "3.15");
}

TEST_F(CliTest, PortHeldByAnotherProgramIsSaidSoAtOnce) {
    SimProcess sim({"--no-line-time"});
    ASSERT_TRUE(sim.started()) << sim.error();
    // Keeps the port open from the test process until the test ends. Declared after the simulator,
    // it is destroyed first, while the port still exists.
    sensorlink::SensorLink holder(Port(sim));
    ASSERT_EQ(holder.open(19200), 0);
    const CliRun r = RunCli(Args({"identify", "--port", Port(sim)}));
    EXPECT_EQ(r.exit, 3);
    EXPECT_TRUE(r.err.contains("in use by another program")) << r.err.toStdString();
    // Refused on opening: no request went out to wait for.
    EXPECT_EQ(CountCommand(sim, frame::CMD_ECHO), 0u);
}

// ---- what keeps a port from opening ----

std::string OwnProgram() {
    return QFileInfo(QFile::symLinkTarget("/proc/self/exe")).fileName().toStdString();
}

// A child process's rights become nobody's before it runs its program.
void BecomeNobody() {
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
        _exit(99);
}

// What --port names and korva-cli's reason (after "failed: "), and what stands in the port's way.
struct CliPortScene : PortScene {
    QString port;
    QString expected;
    bool asOtherUser = false; // korva-cli runs as nobody, who may not remove root's lock files
};

// The simulator's pseudo-terminal, open for anyone for the case's run.
std::string OpenToAnyone(const SimProcess& sim, CliPortScene& scene) {
    const std::string slave =
        QFileInfo(QString::fromStdString(sim.slaveDevice())).canonicalFilePath().toStdString();
    scene.openToAnyone(slave);
    return slave;
}

struct PortRefusalCase {
    const char* name;
    bool needsRoot; // leaves root's lock file in /var/lock, or holds the device where only root passes by
    void (*prepare)(const SimProcess& sim, const QTemporaryDir& dir, CliPortScene& scene);
};

class CliPortRefusal : public testing::TestWithParam<PortRefusalCase> {};

// korva-cli says what keeps the port from opening, and names a process that merely has the device open (the
// simulator always does) only when no lock file explains the refusal.
TEST_P(CliPortRefusal, ReasonNamesWhatHoldsThePort) {
    if (GetParam().needsRoot && geteuid() != 0)
        GTEST_SKIP() << "needs root: to leave a lock file another user may not remove";
    SimProcess sim({"--no-line-time"});
    ASSERT_TRUE(sim.started()) << sim.error();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CliPortScene scene;
    GetParam().prepare(sim, dir, scene);
    ASSERT_FALSE(scene.port.isEmpty());

    // nobody may not reach the build's korva-cli (a checkout in a folder of root's own): a copy in a folder
    // open to all runs in its place.
    QString program = KORVA_CLI_PATH;
    QTemporaryDir open;
    if (scene.asOtherUser) {
        ASSERT_TRUE(open.isValid());
        ASSERT_TRUE(QFile::setPermissions(open.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                           QFile::ExeOwner | QFile::ReadOther |
                                                           QFile::ExeOther));
        program = open.filePath("korva-cli");
        ASSERT_TRUE(QFile::copy(KORVA_CLI_PATH, program));
    }
    QProcess p;
    if (scene.asOtherUser)
        p.setChildProcessModifier(BecomeNobody);
    p.start(program, Hermetic(Args({"identify", "--port", scene.port})));
    ASSERT_TRUE(p.waitForFinished(20000)) << p.errorString().toStdString();
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 3) << err.toStdString();
    EXPECT_TRUE(err.contains("failed: " + scene.expected + "\n")) << err.toStdString();
    EXPECT_EQ(CountCommand(sim, frame::CMD_ECHO), 0u) << "refused on opening";
}

INSTANTIATE_TEST_SUITE_P(
    Ports, CliPortRefusal,
    testing::Values(
        // Another program's link holds the device and its lock file, and runs.
        PortRefusalCase{
            "LockOfARunningProgram", false,
            [](const SimProcess& sim, const QTemporaryDir&, CliPortScene& scene) {
                scene.holder = std::make_unique<sensorlink::SensorLink>(Port(sim));
                if (scene.holder->open(19200) != 0)
                    return;
                const std::string slave =
                    QFileInfo(QString::fromStdString(sim.slaveDevice())).canonicalFilePath().toStdString();
                scene.port = Port(sim);
                scene.expected = QString::fromStdString(
                    sim.linkPath() + ": the port is in use by another program: " + OwnProgram() + " (pid " +
                    std::to_string(getpid()) + ") holds its lock file " + PortScene::LockFileOf(slave) +
                    " and still runs. Close that program.");
            }},
        // A root run was killed and left its lock file, which Qt may not remove for another user.
        PortRefusalCase{"StaleLockOfRoot", true,
                        [](const SimProcess& sim, const QTemporaryDir&, CliPortScene& scene) {
                            const std::string slave = OpenToAnyone(sim, scene);
                            const std::string lock = PortScene::LockFileOf(slave);
                            const pid_t ended = scene.leaveStaleLock(slave);
                            if (ended < 0)
                                return;
                            scene.asOtherUser = true;
                            scene.port = QString::fromStdString(slave);
                            scene.expected = QString::fromStdString(
                                slave +
                                ": the port is locked by a program that no longer runs: korva-qz-vador "
                                "(pid " +
                                std::to_string(ended) + ") left the lock file " + lock +
                                ". Remove the stale lock file: sudo rm " + lock);
                        }},
        // The device is in exclusive mode and no lock file says by whom: the processes this user sees
        // having it open are named (a sleep of the user's own here; root's are hidden from it).
        PortRefusalCase{"ExclusiveOpenWithoutLock", true,
                        [](const SimProcess& sim, const QTemporaryDir&, CliPortScene& scene) {
                            const std::string slave = OpenToAnyone(sim, scene);
                            auto sleeper = std::make_shared<QProcess>();
                            sleeper->setStandardInputFile(QString::fromStdString(slave));
                            sleeper->setChildProcessModifier(BecomeNobody);
                            sleeper->start("sleep", {"30"});
                            if (!sleeper->waitForStarted())
                                return;
                            scene.onEnd([sleeper] {
                                sleeper->kill();
                                sleeper->waitForFinished();
                            });
                            const int fd = ::open(slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
                            if (fd < 0 || ioctl(fd, TIOCEXCL) != 0)
                                return;
                            scene.onEnd([fd] { ::close(fd); });
                            scene.asOtherUser = true;
                            scene.port = QString::fromStdString(slave);
                            scene.expected =
                                QStringLiteral("%1: the port is in use by another program: sleep (pid %2).")
                                    .arg(scene.port)
                                    .arg(sleeper->processId());
                        }},
        PortRefusalCase{"Directory", false,
                        [](const SimProcess&, const QTemporaryDir& dir, CliPortScene& scene) {
                            scene.port = dir.path();
                            scene.expected = dir.path() + " is not a serial device: it is a directory.";
                        }},
        PortRefusalCase{"RegularFile", false,
                        [](const SimProcess&, const QTemporaryDir& dir, CliPortScene& scene) {
                            scene.port = dir.filePath("ttyUSB0");
                            if (WriteText(scene.port, "not a device"))
                                scene.expected =
                                    scene.port + " is not a serial device: it is a regular file.";
                        }}),
    [](const testing::TestParamInfo<PortRefusalCase>& tested) { return std::string(tested.param.name); });

TEST_F(CliTest, UsageErrorsExitWith2) {
    // None of these calls names a port, so the test needs no simulator.
    for (const QStringList& args :
         {Args({}), Args({"frobnicate"}), Args({"get"}), Args({"get", "--from", "flash"}),
          Args({"identify", "--baud", "12345"}), Args({"record", "x.dat"}), Args({"diff", "a.ini"}),
          Args({"identify", "--samples", "3"})}) {
        const CliRun r = RunCli(args);
        EXPECT_EQ(r.exit, 2) << args.join(' ').toStdString();
        // Usage errors go to stderr, so a script reading stdout does not take them for data.
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_FALSE(r.err.isEmpty());
    }
}

TEST_F(CliTest, MonitorEndedByCtrlCSendsTheDummyFrameAfterTheLastRequest) {
    SimProcess sim({"--no-line-time"});
    ASSERT_TRUE(sim.started()) << sim.error();
    QProcess cli;
    cli.start(KORVA_CLI_PATH, Hermetic({"monitor", "--port", Port(sim)}));
    ASSERT_TRUE(cli.waitForStarted());
    QString out;
    ASSERT_TRUE(WaitFor([&] {
        cli.waitForReadyRead(10);
        out += QString::fromUtf8(cli.readAllStandardOutput());
        return out.count('\n') >= 5;
    })) << out.toStdString();
    sim.markLog();
    ::kill(static_cast<pid_t>(cli.processId()), SIGINT);
    ASSERT_TRUE(cli.waitForFinished(10000));
    EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(cli.exitCode(), 0);
    out += QString::fromUtf8(cli.readAllStandardOutput());

    // Run requests until the interrupt, then the dummy frame, and nothing after it. The dummy frame has no
    // answer: the program may be gone before the simulator has logged it.
    EXPECT_TRUE(WaitFor([&] { return CountCommand(sim, frame::CMD_DUMMY) > 0; }, 5000ms));
    const std::vector<Bytes> frames = sim.receivedFrames();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(CommandOf(frames.back()), frame::CMD_DUMMY);
    for (std::size_t i = 0; i + 1 < frames.size(); ++i)
        EXPECT_EQ(CommandOf(frames[i]), frame::CMD_RUN);

    // Each line: a UTC time with milliseconds, the cycle count counting up from 1.
    const QRegularExpression line(
        R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z cycle=(\d+) measured_value_px=\d+ )");
    const QStringList lines = out.split('\n', Qt::SkipEmptyParts);
    for (int i = 0; i < lines.size(); ++i) {
        const auto m = line.match(lines[i]);
        ASSERT_TRUE(m.hasMatch()) << lines[i].toStdString();
        EXPECT_EQ(m.captured(1).toInt(), i + 1);
    }
}

TEST_F(CliTest, KilledRecordingKeepsEveryAnsweredSample) {
    SimProcess sim({"--no-line-time"});
    ASSERT_TRUE(sim.started()) << sim.error();
    // Counts the record frames among the answers by their code in word 1, which is 18 by default.
    // Word 1 ends at byte 3, hence the check for four bytes before it is read.
    const auto recordAnswers = [&] {
        std::size_t n = 0;
        for (const Bytes& answer : sim.sentAnswers())
            if (answer.size() >= 4 && frame::WordAt(answer.data(), 1) == 18)
                ++n;
        return n;
    };
    QProcess cli;
    // Asks for far more samples than the 20 awaited below, so that the kill lands in the middle of
    // the recording.
    cli.start(KORVA_CLI_PATH, Hermetic({"record", file("rec.dat"), "--samples", "5000", "--increment", "0.01",
                                        "--port", Port(sim)}));
    ASSERT_TRUE(cli.waitForStarted());
    ASSERT_TRUE(WaitFor([&] { return recordAnswers() >= 20; }));
    ::kill(static_cast<pid_t>(cli.processId()), SIGKILL);
    // SIGKILL cannot be caught, so the program had no chance to flush or close its file: what is
    // read below had been handed to the system before.
    ASSERT_TRUE(cli.waitForFinished(10000));

    // Every request the simulator took has its answer logged before the answers are counted.
    EXPECT_TRUE(WaitFor([&] { return CountCommand(sim, frame::CMD_RECORD) == recordAnswers(); }, 5000ms));
    const QStringList lines = ReadText(file("rec.dat")).split("\r\n", Qt::SkipEmptyParts);
    // Six lines of heading and the column titles come first, so samples start at index 7; this
    // check also covers the fixed indices below.
    ASSERT_GE(lines.size(), 7);
    EXPECT_TRUE(lines[0].startsWith("Date:\t"));
    EXPECT_EQ(lines[6], "M-VALUE\tE-LEFT\tE-RIGHT\tEDGES\tM-VAL[um]");
    const auto samples = static_cast<std::size_t>(lines.size() - 7);
    // At most the answer still on its way when the program died is missing.
    const std::size_t answered = recordAnswers();
    EXPECT_LE(samples, answered);
    // Adding 1 on the left avoids 0 - 1 on an unsigned number. With 25 answers, 24 or 25 samples
    // pass.
    EXPECT_GE(samples + 1, answered);
    // Anchored at both ends, so a last line cut off between columns fails. The length alone may be
    // negative.
    const QRegularExpression sample(R"(^\d+\t\d+\t\d+\t\d+\t-?\d+$)");
    for (int i = 7; i < lines.size(); ++i)
        EXPECT_TRUE(sample.match(lines[i]).hasMatch()) << lines[i].toStdString();
}

TEST_F(CliTest, BatchGoesOnWhenOneSensorDiesAndSummarisesEach) {
    SimProcess first({"--no-line-time"});
    SimProcess dying({"--no-line-time"});
    SimProcess third({"--no-line-time", "--discard-writes"});
    SimProcess fourth({"--no-line-time"});
    for (const SimProcess* s : {&first, &dying, &third, &fourth})
        ASSERT_TRUE(s->started()) << s->error();
    ASSERT_TRUE(WriteText(file("line.ini"), "[PARA0]\r\nTeach-Value = 300\r\n"));
    // The dying sensor's monitor outlasts any start-up on a loaded machine: it ends by the kill, never on
    // time.
    const QString manifest = "# one line per sensor\n" + Port(first) + " monitor --seconds 2\n" +
                             Port(dying) + " monitor --seconds 20   # killed on the way\n" + Port(third) +
                             " put line.ini --to ram --partial\n" + Port(fourth) +
                             " put line.ini --to ram --partial\n" + "\n";
    ASSERT_TRUE(WriteText(file("sensors.txt"), manifest));

    QProcess cli;
    cli.start(KORVA_CLI_PATH, Hermetic({"batch", file("sensors.txt"), "--json"}));
    ASSERT_TRUE(cli.waitForStarted());
    // Makes sure that the monitor is already talking to this sensor, so the kill interrupts a
    // running job and not its start.
    ASSERT_TRUE(dying.waitForReceivedFrames(10));
    dying.kill();
    ASSERT_TRUE(cli.waitForFinished(20000));
    // The batch as a whole reports the 3 of the dead sensor, although the third ended with 1 and
    // the last one with 0.
    EXPECT_EQ(cli.exitCode(), 3);

    std::map<QString, int> summary;
    int cycleLines = 0;
    for (const QString& l : QString::fromUtf8(cli.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        const QJsonObject o = QJsonDocument::fromJson(l.toUtf8()).object();
        // Text that does not parse gives an empty object, so output of two sensors mixed within
        // one line would be caught here.
        ASSERT_FALSE(o.isEmpty()) << l.toStdString();
        // Takes the summaries that belong to a manifest line; one without "line" is left out of
        // the map.
        if (o.value("summary").toBool() && o.contains("line"))
            summary[o.value("port").toString()] = o.value("exit").toInt();
        else if (o.contains("cycle"))
            ++cycleLines;
    }
    // The third sensor discards its write and fails the read-back with 1. Comparing whole maps
    // also catches a missing or an extra port.
    const std::map<QString, int> expected = {
        {Port(first), 0}, {Port(dying), 3}, {Port(third), 1}, {Port(fourth), 0}};
    EXPECT_EQ(summary, expected);
    EXPECT_GT(cycleLines, 0);
    // The file named relative to the manifest reached the sensor.
    EXPECT_EQ(CountCommand(fourth, frame::CMD_WRITE_RAM), 2u);
}

// A manifest with wrong lines is a roll-out that would stop half way: nothing of it runs, and each wrong line
// is named with its number.
TEST_F(CliTest, BatchWithWrongLinesTouchesNoSensor) {
    SimProcess first({"--no-line-time"});
    SimProcess second({"--no-line-time"});
    for (const SimProcess* s : {&first, &second})
        ASSERT_TRUE(s->started()) << s->error();
    ASSERT_TRUE(WriteText(file("part.ini"), "[PARA0]\r\nTeach-Value = 300\r\n"));
    const QString manifest = Port(first) + " identify\n" + Port(second) + " frobnicate\n" + "# a comment\n" +
                             Port(second) + " put part.ini --to ram\n" + Port(first) +
                             " get --from ram -o out.ini\n";
    ASSERT_TRUE(WriteText(file("sensors.txt"), manifest));
    const CliRun r = RunCli(Args({"batch", file("sensors.txt")}));
    EXPECT_EQ(r.exit, 2);
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains("line 2 (" + Port(second) + "): unknown command 'frobnicate'"))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("line 4 (" + Port(second) + "): ")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("read only in part")) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("line 1 ")) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("line 5 ")) << r.err.toStdString();
    const CliRun json = RunCli(Args({"batch", file("sensors.txt"), "--json"}));
    EXPECT_EQ(json.exit, 2);
    const QJsonObject o = QJsonDocument::fromJson(json.out.toUtf8()).object();
    EXPECT_EQ(o.value("exit").toInt(), 2);
    ASSERT_EQ(o.value("wrong_lines").toArray().size(), 2);
    EXPECT_EQ(o.value("wrong_lines").toArray()[1].toObject().value("line").toInt(), 4);
    for (const SimProcess* s : {&first, &second})
        EXPECT_EQ(CountCommand(*s, frame::CMD_ECHO), 0u) << "no sensor is touched";
    EXPECT_FALSE(QFile::exists(file("out.ini")));
}

// A file that is not text is refused with one message, none of its bytes on the terminal.
TEST_F(CliTest, BatchRefusesAFileThatIsNotText) {
    QByteArray bytes("\x89PNG\r\n\x1a\n", 8);
    for (int i = 0; i < 64; ++i)
        bytes.append(static_cast<char>(i * 7));
    bytes.append("\n/dev/ttyS0 identify\n\x1b[2J\xff\xfe\n");
    QFile f(file("image.png"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
    f.close();
    const CliRun r = RunCli(Args({"batch", file("image.png")}));
    EXPECT_EQ(r.exit, 2);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_EQ(r.err, file("image.png") +
                         ": not a text file: a manifest has one line per sensor, PORT COMMAND [ARGS]\n");
}

// Several lines for one port run in the manifest's order on that port's link, beside the other ports.
TEST_F(CliTest, BatchRunsTheLinesOfOnePortInTurn) {
    SimProcess sim({"--no-line-time"});
    SimProcess other({"--no-line-time"});
    for (const SimProcess* s : {&sim, &other})
        ASSERT_TRUE(s->started()) << s->error();
    ASSERT_TRUE(WriteText(file("edited.ini"), "[PARA0]\r\nTeach-Value = 640\r\n"));
    const QString manifest =
        Port(sim) + " get --from ram -o before.ini\n" + Port(other) + " get --from ram -o other.ini\n" +
        Port(sim) + " put edited.ini --to ram --partial\n" + Port(sim) + " get --from ram -o after.ini\n";
    ASSERT_TRUE(WriteText(file("sensors.txt"), manifest));
    const CliRun r = RunCli(Args({"batch", file("sensors.txt")}));
    EXPECT_EQ(r.exit, 0) << r.err.toStdString();
    EXPECT_EQ(r.outLines().size(), 4) << r.out.toStdString();
    for (const QString& l : r.outLines())
        EXPECT_TRUE(l.endsWith("\tok")) << l.toStdString();
    EXPECT_TRUE(ReadText(file("before.ini")).contains("Teach-Value = 512\r\n"));
    EXPECT_TRUE(ReadText(file("after.ini")).contains("Teach-Value = 640\r\n"));
    EXPECT_EQ(CountCommand(sim, frame::CMD_WRITE_RAM), 2u);
}

// Every key a JSON object holds, with its objects' and arrays' keys ("parent.key"), the parameter names of a
// parameter file left out.
void CollectKeys(const QJsonObject& o, const QString& parent, QSet<QString>& keys) {
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (it.key() == "PARA0" || it.key() == "PARA1")
            continue;
        keys.insert(it.key());
        if (it.value().isObject())
            CollectKeys(it.value().toObject(), it.key(), keys);
        for (const QJsonValue& v : it.value().toArray())
            if (v.isObject())
                CollectKeys(v.toObject(), it.key(), keys);
    }
    (void)parent;
}

void CollectOutputKeys(const CliRun& run, QSet<QString>& keys) {
    for (const QString& l : run.outLines()) {
        const QJsonDocument doc = QJsonDocument::fromJson(l.toUtf8());
        ASSERT_TRUE(doc.isObject()) << l.toStdString();
        CollectKeys(doc.object(), {}, keys);
    }
}

// The JSON output's keys, from the objects of every command: each is documented in the man page.
TEST_F(CliTest, EveryJsonKeyIsInTheManPage) {
    SimProcess sim({"--no-line-time"});
    ASSERT_TRUE(sim.started()) << sim.error();
    const QString port = Port(sim);
    QSet<QString> keys;
    ASSERT_EQ(RunCli(Args({"get", "--from", "ram", "-o", file("p.ini"), "--port", port})).exit, 0);
    const QString text = ReadText(file("p.ini"));
    ASSERT_TRUE(
        WriteText(file("cut.ini"), WithValue(text.left(text.indexOf("um-Slope-Width")), "um-Slope", "2048")));
    ASSERT_TRUE(WriteText(file("sensors.txt"), port + " identify\n"));
    ASSERT_TRUE(WriteText(file("wrong.txt"), port + " frobnicate\n"));
    for (const QStringList& args :
         {Args({"identify", "--port", port}), Args({"get", "--from", "ram", "--port", port}),
          Args({"get", "--from", "ram", "-o", file("q.ini"), "--port", port}),
          Args({"diff", file("p.ini"), file("cut.ini")}), Args({"diff", file("cut.ini"), file("p.ini")}),
          Args({"put", file("cut.ini"), "--to", "ram", "--partial", "--dry-run", "--port", port}),
          Args({"put", file("cut.ini"), "--to", "ram", "--partial", "--port", port}),
          Args({"monitor", "--samples", "2", "--port", port}),
          Args({"record", file("r.dat"), "--samples", "2", "--port", port}), Args({"ports"}),
          Args({"batch", file("sensors.txt")}), Args({"batch", file("wrong.txt")}), Args({"frobnicate"})}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        CollectOutputKeys(RunCli(args + QStringList{"--json"}), keys);
    }
    ASSERT_TRUE(WriteText(file("p.ini"), WithValue(text, "Power", "abc")));
    CollectOutputKeys(RunCli(Args({"diff", file("cut.ini"), file("p.ini"), "--json"})), keys);
    const CliCopy cli(file("bin"), false);
    ASSERT_TRUE(cli.ready);
    CollectOutputKeys(
        cli.run(Args({"put", file("q.ini"), "--to", "eeprom", "--port", port, "--json"}), file("data")),
        keys);
    for (const char* expected :
         {"measured_value_px", "set_point_px", "length_mm", "samples_kept", "b_missing", "b_unreadable",
          "wrong_lines", "profile", "changes", "verified", "backup_file"})
        EXPECT_TRUE(keys.contains(expected)) << expected;
    QFile manFile(KORVA_CLI_MAN_PAGE);
    ASSERT_TRUE(manFile.open(QIODevice::ReadOnly));
    const QString man = QString::fromUtf8(manFile.readAll());
    const QRegularExpression documented(R"((?:^\.B[RI]? |[ "])(\w+)(?=[ ,"]|$))",
                                        QRegularExpression::MultilineOption);
    QSet<QString> words;
    for (auto it = documented.globalMatch(man); it.hasNext();)
        words.insert(it.next().captured(1));
    for (const QString& key : keys)
        EXPECT_TRUE(words.contains(key)) << "not in the man page: " << key.toStdString();
    // No camel case left beside the other names.
    for (const QString& key : keys)
        EXPECT_EQ(key, key.toLower()) << key.toStdString();
}

// The text line of a cycle and its JSON object name the same values alike.
TEST_F(CliTest, MonitorTextAndJsonShareTheirNames) {
    SimProcess sim({"--no-line-time"});
    ASSERT_TRUE(sim.started()) << sim.error();
    const CliRun text = RunCli(Args({"monitor", "--samples", "1", "--port", Port(sim)}));
    const CliRun json = RunCli(Args({"monitor", "--samples", "1", "--port", Port(sim), "--json"}));
    ASSERT_EQ(text.exit, 0) << text.err.toStdString();
    ASSERT_EQ(text.outLines().size(), 1);
    QStringList textNames;
    for (const QString& pair : text.outLines()[0].split(' ').mid(1))
        textNames << pair.section('=', 0, 0);
    QStringList jsonNames = QJsonDocument::fromJson(json.outLines()[0].toUtf8()).object().keys();
    jsonNames.removeAll("time");
    QStringList sortedText = textNames;
    sortedText.sort();
    EXPECT_EQ(sortedText, jsonNames);
    EXPECT_EQ(textNames.mid(0, 2), QStringList({"cycle", "measured_value_px"}));
    EXPECT_TRUE(textNames.contains("set_point_px"));
    EXPECT_TRUE(textNames.contains("length_mm"));
}

// A usage error is an object too when JSON is asked for, whether the parser or the command refused the line.
TEST_F(CliTest, UsageErrorIsAJsonObjectWithJson) {
    for (const QStringList& args : {Args({"frobnicate", "--json"}), Args({"identify", "--bogus", "--json"}),
                                    Args({"get", "--json"}), Args({"--json", "record", "x.dat"})}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const CliRun r = RunCli(args);
        EXPECT_EQ(r.exit, 2);
        const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
        EXPECT_EQ(o.value("exit").toInt(-1), 2) << r.out.toStdString();
        EXPECT_FALSE(o.value("ok").toBool(true));
        EXPECT_EQ("korva-cli: " + o.value("error").toString() + "\n", r.err);
    }
}

// Ctrl-C before the planned samples: its own exit code, and how many samples the file kept.
TEST_F(CliTest, RecordStoppedByCtrlCSaysHowManySamplesItKept) {
    SimProcess sim({"--no-line-time"});
    ASSERT_TRUE(sim.started()) << sim.error();
    QProcess cli;
    cli.start(KORVA_CLI_PATH, Hermetic({"record", file("rec.dat"), "--samples", "5000", "--increment", "0.01",
                                        "--port", Port(sim)}));
    ASSERT_TRUE(cli.waitForStarted());
    ASSERT_TRUE(WaitFor([&] { return CountCommand(sim, frame::CMD_RECORD) >= 10; }));
    ::kill(static_cast<pid_t>(cli.processId()), SIGINT);
    ASSERT_TRUE(cli.waitForFinished(10000));
    EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(cli.exitCode(), 6);
    const QString err = QString::fromUtf8(cli.readAllStandardError());
    const QRegularExpression counted(R"((\d+) of 5000 samples kept in )");
    const auto m = counted.match(err);
    ASSERT_TRUE(m.hasMatch()) << err.toStdString();
    const qsizetype lines = ReadText(file("rec.dat")).split("\r\n", Qt::SkipEmptyParts).size();
    EXPECT_EQ(m.captured(1).toLongLong(), lines - 7) << "the count is the file's";
    EXPECT_GE(m.captured(1).toLongLong(), 9);
}

// A time-out says so when the settings file gave the port or the rate: the file's real path, the home folder
// as
// ~; what the command line gave is not put down to the file.
TEST_F(CliTest, TimeOutNamesTheSettingsFileThatGaveThePortOrRate) {
    SimProcess sim({"--no-line-time", "--silent"});
    ASSERT_TRUE(sim.started()) << sim.error();
    const QString home = file("home");
    const QString folder = home + "/.config/KORVA-QZ-Vador";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString settings = folder + "/QZ-Vador.ini";
    ASSERT_TRUE(WriteText(settings, "[CONNECTION]\r\nCOM Port = 2\r\nBaudrate = 4\r\n\r\n[PORTS]\r\nCOM2 = " +
                                        Port(sim) + "\r\n"));
    // Named through a link: the file it names is shown.
    ASSERT_TRUE(QFile::link(settings, file("link.ini")));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    const QString shown = "~/.config/KORVA-QZ-Vador/QZ-Vador.ini";

    const CliRun both = RunCli(Args({"identify", "--settings", file("link.ini")}), 20000, env);
    EXPECT_EQ(both.exit, 3);
    EXPECT_TRUE(both.err.contains("Timeout-RS-232..."));
    EXPECT_TRUE(both.err.contains("(no answer at 115200 baud, the rate of port 2 in " + shown + ")"))
        << both.err.toStdString();
    const CliRun rate = RunCli(Args({"identify", "--settings", settings, "--port", Port(sim)}), 20000, env);
    EXPECT_TRUE(rate.err.contains("(no answer at 115200 baud, the rate in " + shown + ")"))
        << rate.err.toStdString();
    const CliRun json =
        RunCli(Args({"identify", "--settings", settings, "--baud", "19200", "--json"}), 20000, env);
    EXPECT_TRUE(QJsonDocument::fromJson(json.out.toUtf8())
                    .object()
                    .value("error")
                    .toString()
                    .contains("(no answer on port 2, the port in " + shown + ")"))
        << json.out.toStdString();
    const CliRun neither =
        RunCli(Args({"identify", "--settings", settings, "--baud", "19200", "--port", "2"}), 20000, env);
    EXPECT_EQ(neither.exit, 3);
    EXPECT_TRUE(neither.err.contains("Timeout-RS-232..."));
    EXPECT_FALSE(neither.err.contains("QZ-Vador.ini")) << neither.err.toStdString();
    // Outside the home folder the whole path.
    env.insert("HOME", file("elsewhere"));
    const CliRun outside = RunCli(Args({"identify", "--settings", settings}), 20000, env);
    EXPECT_TRUE(
        outside.err.contains("the rate of port 2 in " + QFileInfo(settings).canonicalFilePath() + ")"))
        << outside.err.toStdString();
}

} // namespace
