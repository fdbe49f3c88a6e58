// What a test puts in a port's way (another link holding it, a lock file, the device's rights), undone in
// reverse order as the scene goes: korva-cli's and the window's tests of a port that does not open.
#pragma once
#include "core/port_diagnosis.h"
#include "link/sensor_link.h"

#include <QSysInfo>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

class PortScene {
  public:
    PortScene() = default;
    PortScene(const PortScene&) = delete;
    PortScene& operator=(const PortScene&) = delete;
    ~PortScene() {
        for (auto it = undo_.rbegin(); it != undo_.rend(); ++it)
            (*it)();
    }

    // Runs `step` as the scene goes, before the steps added earlier.
    void onEnd(std::function<void()> step) { undo_.push_back(std::move(step)); }

    // Makes `device` readable and writable for anyone while the scene lasts; false when it cannot.
    bool openToAnyone(const std::string& device) {
        struct stat st {};
        if (stat(device.c_str(), &st) != 0 || chmod(device.c_str(), 0666) != 0)
            return false;
        onEnd([device, mode = st.st_mode & 07777] { chmod(device.c_str(), mode); });
        return true;
    }

    // The lock file Qt keeps for `device`, in /var/lock.
    static std::string LockFileOf(const std::string& device) {
        return "/var/lock/" + portcheck::LockFileName(device);
    }

    // A pid that no process has any more.
    static pid_t EndedPid() {
        const pid_t child = fork();
        if (child == 0)
            _exit(0);
        waitpid(child, nullptr, 0);
        return child;
    }

    // Leaves the lock file of a program that ended (as a killed root run leaves it) for `device`, removed as
    // the scene goes; the ended program's pid, or -1 when the file could not be written.
    pid_t leaveStaleLock(const std::string& device) {
        const std::string lock = LockFileOf(device);
        const pid_t ended = EndedPid();
        std::ofstream file(lock);
        onEnd([lock] { unlink(lock.c_str()); });
        file << ended << "\nkorva-qz-vador\n" << QSysInfo::machineHostName().toStdString() << "\n";
        return file.flush() ? ended : -1;
    }

    // Another program's link on the port, for the scene's time.
    std::unique_ptr<sensorlink::SensorLink> holder;

  private:
    std::vector<std::function<void()>> undo_;
};
