// SensorPort's account of a serial device that did not open, on the simulator's pseudo-terminal: the lock
// file of another link on it, and paths that name no serial device.
#include "core/port_diagnosis.h"
#include "link/sensor_link.h"
#include "link/sensor_port.h"
#include "support/sim_process.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {

using sensorlink::SensorLink;
using sensorlink::SensorPort;

constexpr qint32 kBaud = 19200;

std::string OwnProgram() {
    return std::filesystem::read_symlink("/proc/self/exe").filename().string();
}

// Qt's serial port leaves its lock file in /var/lock while a link holds the device: a second open is refused
// with a permission error, and the failure names the lock file, its owner and that the owner runs.
TEST(PortOpenFailure, DeviceLockedByAnotherLinkNamesTheLockFileAndItsRunningOwner) {
    SimProcess sim({"--no-line-time"});
    ASSERT_TRUE(sim.started()) << sim.error();
    SensorLink holder(QString::fromStdString(sim.linkPath()));
    ASSERT_EQ(holder.open(kBaud), 0);
    SensorPort port;
    port.setPortMap({{1, sim.linkPath()}});

    EXPECT_EQ(port.openNow(1, kBaud), serial::ERR_CANNOT_OPEN);
    const portcheck::OpenFailure& failure = port.lastFailure();
    EXPECT_EQ(failure.result, serial::ERR_CANNOT_OPEN);
    EXPECT_EQ(failure.device, sim.linkPath());
    EXPECT_FALSE(failure.permission) << "the lock, not the device's rights, refused it";
    EXPECT_FALSE(failure.busy);
    ASSERT_TRUE(failure.lock.has_value());
    const std::string slave =
        QFileInfo(QString::fromStdString(sim.slaveDevice())).canonicalFilePath().toStdString();
    EXPECT_EQ(failure.lock->file, "/var/lock/" + portcheck::LockFileName(slave));
    EXPECT_EQ(failure.lock->pid, getpid());
    EXPECT_EQ(failure.lock->program, OwnProgram());
    EXPECT_TRUE(failure.lock->running);

    // Once the holder lets go, its lock file is gone and the port opens.
    holder.close();
    EXPECT_EQ(port.openNow(1, kBaud), serial::OPEN_OK);
    EXPECT_FALSE(port.lastFailure().lock.has_value());
}

// A directory or a regular file is refused before Qt locks or opens it, with the reason in the link's words.
TEST(PortOpenFailure, PathThatNamesNoSerialDeviceIsSaidSo) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = QFileInfo(dir.path()).canonicalFilePath().toStdString();
    const std::string file = folder + "/ttyUSB0";
    std::ofstream(file) << "not a device";
    const struct {
        std::string path;
        portcheck::PathKind kind;
    } cases[] = {{folder, portcheck::PathKind::Directory}, {file, portcheck::PathKind::RegularFile}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        SensorPort port;
        port.setPortMap({{3, c.path}});
        EXPECT_EQ(port.openNow(3, kBaud), serial::ERR_CANNOT_OPEN);
        const portcheck::OpenFailure& failure = port.lastFailure();
        EXPECT_EQ(failure.kind, c.kind);
        EXPECT_EQ(failure.reason, portcheck::NotSerialDeviceText(c.path, c.kind));
        EXPECT_FALSE(failure.lock.has_value());
        EXPECT_FALSE(failure.permission);
        EXPECT_FALSE(std::filesystem::exists("/var/lock/" + portcheck::LockFileName(c.path)))
            << "no lock file is made for it";
    }
}

} // namespace
