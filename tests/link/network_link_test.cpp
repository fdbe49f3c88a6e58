// SensorLink through a network serial server: ser2net on 127.0.0.1 in front of the simulator's
// pseudo-terminal, as a Telnet RFC 2217 server and as a raw TCP server; a mock server in this process only
// for what ser2net cannot do (a reset in the middle of a frame, a server that does not answer).
#include "link_awaiting.h"

#include "core/frame_codec.h"
#include "core/parameter_set.h"
#include "core/status_texts.h"
#include "core/telnet_codec.h"
#include "link/open_result.h"
#include "link/sensor_link.h"
#include "support/ser2net_process.h"
#include "support/sim_process.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <arpa/inet.h>
#include <malloc.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>

namespace {

using namespace std::chrono_literals;
using linktest::Await;
using linktest::Pump;
using sensorlink::Memory;
using sensorlink::SensorLink;
using sensorlink::Status;
using Bytes = SimProcess::Bytes;

constexpr qint32 kBaud = 19200;

enum class Server { Rfc2217, Raw };

std::string Name(Server s) {
    return s == Server::Rfc2217 ? "Rfc2217" : "Raw";
}
void PrintTo(Server s, std::ostream* os) {
    *os << Name(s);
}

// A simulator, ser2net in front of it and a link on one of its accepters.
struct LinkThroughServer {
    LinkThroughServer(Server server, const std::vector<std::string>& simArgs)
        : sim(simArgs), ser2net(sim.slaveDevice(), kBaud),
          link(QString::fromStdString(server == Server::Rfc2217 ? ser2net.rfc2217Url() : ser2net.rawUrl())) {}
    // Empty when the link is open, else what went wrong.
    std::string open() {
        if (!sim.started())
            return "simulator: " + sim.error();
        if (!ser2net.started())
            return "ser2net: " + ser2net.error();
        const int result = Await(link.openAsync(kBaud));
        return result == 0 ? std::string()
                           : "open " + std::to_string(result) + ": " + link.lineError().toStdString();
    }
    SimProcess sim;
    Ser2netProcess ser2net;
    SensorLink link;
};

// One link moves between a local port and servers of either kind, as the window's port does when the user
// tries one connection after the other: each open uses the line of its name, and only that one.
TEST(NetworkLinkMoves, OneLinkOpensALocalPortAndServersInTurn) {
    SimProcess local({"--no-line-time"});
    ASSERT_TRUE(local.started()) << local.error();
    SimProcess remote({"--no-line-time"});
    ASSERT_TRUE(remote.started()) << remote.error();
    Ser2netProcess ser2net(remote.slaveDevice(), kBaud);
    ASSERT_TRUE(ser2net.started()) << ser2net.error();
    SensorLink link(QString::fromStdString(local.linkPath()));
    QSignalSpy lost(&link, &SensorLink::portLost);
    const std::string local1 = local.linkPath();
    for (const std::string& name : {ser2net.rfc2217Url(), local1, ser2net.rawUrl(), local1}) {
        SCOPED_TRACE(name);
        link.setDevicePath(QString::fromStdString(name));
        // ser2net holds its device until it has seen the former connection close.
        Pump(300ms);
        EXPECT_EQ(link.isNetworkPort(), name != local1);
        ASSERT_EQ(Await(link.openAsync(kBaud)), 0) << link.lineError().toStdString();
        SimProcess& sensor = name == local1 ? local : remote;
        sensor.markLog();
        EXPECT_EQ(Await(link.readHardwareInfo()).status, Status::Ok);
        EXPECT_EQ(sensor.receivedFrames().size(), 1u);
    }
    EXPECT_EQ(link.canChangeBaudRate(), true) << "a local port again";
    link.close();
    Pump(100ms);
    EXPECT_EQ(lost.count(), 0) << "a line closed on purpose, or one no longer in use, is not lost";
}

class NetworkLink : public testing::TestWithParam<Server> {};

// Every operation over the server: the sensor receives exactly the frames it would on a local port, 0xFF
// bytes included (parameters of 0xFFFF both ways), and the link decodes its answers.
TEST_P(NetworkLink, EveryOperationCarriesItsFramesUnchanged) {
    LinkThroughServer s(GetParam(),
                        {"--no-line-time", "--param", "ram:0:6=65535", "--param", "ram:1:0=65535"});
    ASSERT_EQ(s.open(), "");
    EXPECT_TRUE(s.link.isNetworkPort());
    params::ParameterSet set{};
    EXPECT_EQ(Await(s.link.sendDummyFrame()).status, Status::Ok);
    Pump(50ms);
    EXPECT_EQ(Await(s.link.echoCheck(set)).status, Status::Ok);
    const auto firmware = Await(s.link.readFirmwareText());
    EXPECT_EQ(firmware.status, Status::Ok);
    EXPECT_EQ(firmware.value.text, "KORVA-QZ-B4-PUL2 FW V3.15 SIMULATOR");
    const auto hardware = Await(s.link.readHardwareInfo());
    EXPECT_EQ(hardware.status, Status::Ok);
    EXPECT_EQ(hardware.value.firmwareVersion, 315);
    for (const std::uint16_t f : {std::uint16_t{0}, std::uint16_t{1}}) {
        const auto read = Await(s.link.readParameterFrame(Memory::Ram, f, set));
        ASSERT_EQ(read.status, Status::Ok);
        params::UnpackFrame(set, f, read.value.data());
    }
    s.sim.markLog();
    // The 0xFFFF words read go back to the sensor.
    EXPECT_EQ(Await(s.link.writeParameterFrame(Memory::Ram, 0, set)).status, Status::Ok);
    EXPECT_EQ(Await(s.link.writeParameterFrame(Memory::Eeprom, 1, set)).status, Status::Ok);
    const auto frames = s.sim.receivedFrames();
    ASSERT_EQ(frames.size(), 2u);
    std::uint16_t words[frame::kDataWords];
    params::PackFrame(set, 0, words);
    EXPECT_EQ(words[6], 0xFFFF) << "the value read came through whole";
    Bytes expected(36);
    frame::EncodeCommand(expected.data(), frame::CMD_WRITE_RAM, 0, words);
    EXPECT_EQ(frames[0], expected);
    params::PackFrame(set, 1, words);
    EXPECT_EQ(words[0], 0xFFFF);
    frame::EncodeCommand(expected.data(), frame::CMD_WRITE_EEPROM, 1, words);
    EXPECT_EQ(frames[1], expected);

    for (int i = 0; i < 5; ++i) {
        const auto run = Await(s.link.runRequest(sensorlink::DataWords{}));
        ASSERT_EQ(run.status, Status::Ok);
        EXPECT_EQ(run.value[14], i) << "the sensor's own count of measurements";
    }
    const auto blocks = Await(s.link.readVideoBlocks(8, 3));
    EXPECT_EQ(blocks.status, Status::Ok);
    EXPECT_EQ(blocks.value.blocksReceived, 8);
    EXPECT_EQ(Await(s.link.recordRequest(set)).status, Status::Ok);
    sensorlink::DataWords para0{};
    params::PackFrame(set, 0, para0.data());
    EXPECT_EQ(Await(s.link.teach(para0)).status, Status::Ok);
    EXPECT_EQ(Await(s.link.resetExtremes()).status, Status::Ok);
    EXPECT_EQ(Await(s.link.calibration(SensorLink::Calibration::Start)).status, Status::Ok);
    EXPECT_EQ(Await(s.link.calibration(SensorLink::Calibration::Exit)).status, Status::Ok);
    EXPECT_EQ(Await(s.link.changeObjective(2)).status, Status::Ok);
    EXPECT_TRUE(s.sim.ignoredFrames().empty()) << "every frame arrived at the sensor's rate";
}

// A server that goes away while the link waits is reported once, with its reason; the link connects again
// once the server is back, without a new link object.
TEST_P(NetworkLink, StoppedServerIsReportedOnceAndTheLinkConnectsAgain) {
    LinkThroughServer s(GetParam(), {"--late-ms", "1000"});
    ASSERT_EQ(s.open(), "");
    QSignalSpy lost(&s.link, &SensorLink::portLost);
    linktest::ExpectLossEndsTheWaits(
        s.link, [&] { return s.sim.waitForReceivedFrames(1); }, [&] { s.ser2net.kill(); });
    EXPECT_EQ(s.link.lineError().toStdString(), Text(Msg::ServerClosed));
    EXPECT_EQ(Await(s.link.runRequest()).status, Status::PortLost);

    ASSERT_TRUE(s.ser2net.restart()) << s.ser2net.error();
    ASSERT_TRUE(s.sim.control("late-ms 0"));
    ASSERT_EQ(Await(s.link.openAsync(kBaud)), 0) << s.link.lineError().toStdString();
    EXPECT_TRUE(s.link.lineError().isEmpty());
    EXPECT_EQ(Await(s.link.runRequest()).status, Status::Ok);
    EXPECT_EQ(lost.count(), 1);
}

INSTANTIATE_TEST_SUITE_P(Servers, NetworkLink, testing::Values(Server::Rfc2217, Server::Raw),
                         [](const testing::TestParamInfo<Server>& p) { return Name(p.param); });

// Over RFC 2217 the server's line follows the sensor to its new rate, as a local port does: the sensor
// answers at 115200 only, and it does.
TEST(NetworkBaudRate, Rfc2217ServerTakesTheNewRateAfterTheSensorConfirmed) {
    LinkThroughServer s(Server::Rfc2217, {"--no-line-time"});
    ASSERT_EQ(s.open(), "");
    EXPECT_TRUE(s.link.canChangeBaudRate());
    const auto changed = Await(s.link.changeBaudRate(4));
    EXPECT_EQ(changed.status, Status::Ok);
    EXPECT_EQ(changed.value, 0);
    EXPECT_EQ(s.link.baudRate(), 115200);
    EXPECT_TRUE(s.link.isOpen());
    EXPECT_EQ(Await(s.link.runRequest()).status, Status::Ok);
    EXPECT_EQ(Await(s.link.echoCheck({})).status, Status::Ok);
    std::vector<std::string> rates; // the sensor's own rate, and the rate the server set on the line
    for (const std::string& line : s.sim.logLines())
        if (line.rfind("RATE ", 0) == 0 || line.rfind("BAUD ", 0) == 0)
            rates.push_back(line);
    ASSERT_GE(rates.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(rates.end() - 2, rates.end()),
              (std::vector<std::string>{"RATE 115200", "BAUD 115200"}));
    EXPECT_TRUE(s.sim.ignoredFrames().empty()) << "the server's line is at the sensor's new rate";
}

// A raw server's line settings are its own: the change is refused before anything goes to the sensor.
TEST(NetworkBaudRate, RawServerRefusesTheChangeAndSendsNothing) {
    LinkThroughServer s(Server::Raw, {"--no-line-time"});
    ASSERT_EQ(s.open(), "");
    EXPECT_FALSE(s.link.canChangeBaudRate());
    s.sim.markLog();
    const auto changed = Await(s.link.changeBaudRate(4));
    EXPECT_EQ(changed.status, Status::WrongReply);
    EXPECT_EQ(changed.value, serial::ERR_INVALID_PARAMETER);
    EXPECT_TRUE(s.sim.receivedFrames().empty());
    EXPECT_EQ(Await(s.link.runRequest()).status, Status::Ok) << "the sensor stays at its rate";
}

// A server in this process, for what ser2net cannot do. Over Telnet it agrees to the COM-PORT-OPTION and
// acknowledges nothing else.
class MockServer : public QObject {
  public:
    enum class Behaviour {
        Silent,         // accepts the connection and never sends a byte
        ResetMidFrame,  // answers a request with part of a frame, then resets the connection
        AgreeNoReplies, // Telnet: DO COM-PORT-OPTION and nothing for the settings; answers run requests
        Flood,          // Telnet: DO COM-PORT-OPTION, then kFloodBytes of requests for unknown options and
                        // overlong subnegotiations, never reading what the client sends
    };
    static constexpr qint64 kFloodBytes = 32 << 20;
    explicit MockServer(Behaviour b) : behaviour_(b) {
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* c = server_.nextPendingConnection())
                accept(c);
        });
    }
    quint16 port() const { return server_.serverPort(); }
    void startFlood() {
        flooding_ = true;
        if (client_)
            flood(client_);
    }
    QByteArray received;
    qint64 flooded = 0;

  private:
    // Tops the socket up to 64 kB waiting, so that the flood never piles up in this process.
    void flood(QTcpSocket* c) {
        static const QByteArray piece = [] {
            QByteArray p;
            for (int i = 0; i < 4000; ++i)
                p += QByteArray("\xff\xfd\x18", 3); // DO TERMINAL-TYPE, refused every time
            p += QByteArray("\xff\xfa\x2c");
            p += QByteArray(200, '\x65');
            p += QByteArray("\xff\xf0", 2);
            return p;
        }();
        while (flooded < kFloodBytes && c->bytesToWrite() < 65536) {
            c->write(piece);
            flooded += piece.size();
        }
    }
    void accept(QTcpSocket* c) {
        c->setParent(this);
        if (behaviour_ == Behaviour::AgreeNoReplies || behaviour_ == Behaviour::Flood)
            c->write(QByteArray("\xff\xfd\x2c", 3));
        if (behaviour_ == Behaviour::Flood) {
            c->setReadBufferSize(1);
            connect(c, &QTcpSocket::bytesWritten, this, [this, c] {
                if (flooding_)
                    flood(c);
            });
            client_ = c;
            return;
        }
        connect(c, &QTcpSocket::readyRead, this, [this, c] {
            received += c->readAll();
            if (behaviour_ == Behaviour::ResetMidFrame && received.size() >= 36) {
                c->write(QByteArray("\x00\xaa\x00\x08\x00\x01\x00\x02\x00\x03", 10));
                c->flush();
                // A zero linger time makes the close a reset.
                const linger reset{1, 0};
                setsockopt(static_cast<int>(c->socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset,
                           sizeof reset);
                c->abort();
            }
            if (behaviour_ == Behaviour::AgreeNoReplies && received.endsWith(QByteArray(36 - 4, '\0'))) {
                Bytes answer(36, 0);
                frame::PutWord(answer.data(), 0, frame::kSyncWord);
                frame::PutWord(answer.data(), 1, frame::REPLY_RUN);
                c->write(reinterpret_cast<const char*>(answer.data()), 36);
                received.clear();
            }
        });
    }
    Behaviour behaviour_;
    QTcpServer server_;
    QTcpSocket* client_ = nullptr;
    bool flooding_ = false;
};

// A reset in the middle of an answer ends the wait and is reported once, with its reason.
TEST(NetworkFaults, ResetInTheMiddleOfAFrameIsReportedOnce) {
    MockServer server(MockServer::Behaviour::ResetMidFrame);
    SensorLink link(QString("tcp://127.0.0.1:%1").arg(server.port()));
    ASSERT_EQ(Await(link.openAsync(kBaud)), 0) << link.lineError().toStdString();
    QSignalSpy lost(&link, &SensorLink::portLost);
    EXPECT_EQ(Await(link.runRequest()).status, Status::PortLost);
    Pump(100ms);
    EXPECT_EQ(lost.count(), 1);
    EXPECT_FALSE(link.isOpen());
    EXPECT_EQ(link.lineError().toStdString(), Text(Msg::ServerClosed));
    EXPECT_EQ(Await(link.runRequest()).status, Status::PortLost);
    EXPECT_EQ(lost.count(), 1);
}

// A Telnet server that agrees to the COM-PORT-OPTION but acknowledges no setting still works.
TEST(NetworkFaults, ServerThatAcknowledgesNoSettingStillWorks) {
    MockServer server(MockServer::Behaviour::AgreeNoReplies);
    SensorLink link(QString("rfc2217://127.0.0.1:%1").arg(server.port()));
    ASSERT_EQ(Await(link.openAsync(kBaud)), 0) << link.lineError().toStdString();
    EXPECT_TRUE(link.canChangeBaudRate());
    EXPECT_EQ(Await(link.runRequest()).status, Status::Ok);
}

// Heap bytes in use in this process.
long HeapInUse() {
    return static_cast<long>(mallinfo2().uordblks);
}

// A server that floods the link with requests and never reads the answers: the link refuses each without
// keeping the unsent answers, drops overlong subnegotiations, and the event loop runs on.
TEST(NetworkFaults, FloodingServerNeitherGrowsTheLinkNorStopsTheEventLoop) {
    MockServer server(MockServer::Behaviour::Flood);
    SensorLink link(QString("rfc2217://127.0.0.1:%1").arg(server.port()));
    link.setReplyTimeout(200ms);
    const long heapBefore = HeapInUse();
    ASSERT_EQ(Await(link.openAsync(kBaud)), 0) << link.lineError().toStdString();
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(20);
    server.startFlood();
    // Bounded by time, not by a count of requests: a sanitizer build on a loaded machine takes in less
    // per request.
    QElapsedTimer flooding;
    flooding.start();
    while (server.flooded < MockServer::kFloodBytes && flooding.elapsed() < 45000) {
        EXPECT_EQ(Await(link.runRequest()).status, Status::TimedOut);
        ASSERT_TRUE(link.isOpen());
    }
    EXPECT_GE(server.flooded, MockServer::kFloodBytes) << "the link takes in what the server sends";
    EXPECT_GT(ticks, 0) << "timers fire during the flood";
    EXPECT_LT(HeapInUse() - heapBefore, 8L << 20) << "answers to a server that does not read are not kept";
}

// Closing the link while it connects ends the connect at once.
TEST(NetworkFaults, CloseDuringAConnectEndsIt) {
    MockServer server(MockServer::Behaviour::Silent);
    SensorLink link(QString("rfc2217://127.0.0.1:%1").arg(server.port()));
    QTimer::singleShot(50ms, &link, [&link] { link.close(); });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Await(link.openAsync(kBaud)), serial::ERR_PORT_NOT_OPEN);
    EXPECT_LT(std::chrono::steady_clock::now() - start, SensorLink::kDefaultConnectTimeout);
    EXPECT_FALSE(link.isOpen());
}

// A listener whose queue of connections is full: the kernel answers no further connect, as a server that
// is switched off behind a router does not.
class FullListener {
  public:
    FullListener() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof addr;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &length);
        ::listen(listener_, 0);
        port_ = ntohs(addr.sin_port);
        filler_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ::connect(filler_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    }
    FullListener(const FullListener&) = delete;
    FullListener& operator=(const FullListener&) = delete;
    ~FullListener() {
        ::close(filler_);
        ::close(listener_);
    }
    quint16 port() const { return port_; }

  private:
    int listener_ = -1;
    int filler_ = -1;
    quint16 port_ = 0;
};

// The servers an open may meet.
struct Peers {
    MockServer silent{MockServer::Behaviour::Silent};
    FullListener full;
};

struct OpenFailure {
    const char* name;
    std::function<QString(Peers&)> url;
    int result;
    Msg reason;
};
void PrintTo(const OpenFailure& c, std::ostream* os) {
    *os << c.name;
}

class NetworkOpen : public testing::TestWithParam<OpenFailure> {};

// Connecting ends with the reason it failed, within the connect time-out, while the event loop runs on.
TEST_P(NetworkOpen, FailureEndsWithItsReasonWithoutBlocking) {
    const OpenFailure& c = GetParam();
    Peers peers;
    SensorLink link(c.url(peers));
    link.setConnectTimeout(400ms);
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(20);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Await(link.openAsync(kBaud)), c.result);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_LT(elapsed, 3s);
    EXPECT_EQ(link.lineError().toStdString(), Text(c.reason));
    EXPECT_FALSE(link.isOpen());
    if (c.result == serial::ERR_TIMEOUT) {
        EXPECT_GE(elapsed, 400ms);
        EXPECT_GE(ticks, 5) << "the event loop ran during the connect";
    }
}

QString FreeLocalPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return QString("tcp://127.0.0.1:%1").arg(probe.serverPort()); // closed again when probe goes
}

INSTANTIATE_TEST_SUITE_P(
    Failures, NetworkOpen,
    testing::Values(OpenFailure{"TelnetServerSilent",
                                [](Peers& p) {
                                    return QString("rfc2217://127.0.0.1:%1").arg(p.silent.port());
                                },
                                serial::ERR_TIMEOUT, Msg::ServerNoAnswer},
                    OpenFailure{"ConnectNotAnswered",
                                [](Peers& p) { return QString("tcp://127.0.0.1:%1").arg(p.full.port()); },
                                serial::ERR_TIMEOUT, Msg::ServerNoAnswer},
                    OpenFailure{"Refused", [](Peers&) { return FreeLocalPort(); }, serial::ERR_CANNOT_OPEN,
                                Msg::ServerRefused},
                    OpenFailure{"AddressWithoutPort", [](Peers&) { return QString("rfc2217://127.0.0.1"); },
                                serial::ERR_INVALID_PORT, Msg::ServerAddressInvalid}),
    [](const testing::TestParamInfo<OpenFailure>& p) { return std::string(p.param.name); });

} // namespace
