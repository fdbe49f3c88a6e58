// Runs ser2net (the network serial server) in front of a device for a test: a configuration written to a
// temporary directory, an RFC 2217 accepter and a raw TCP accepter on free ports of 127.0.0.1, both with
// chardelay off, started and stopped with the object.
#pragma once
#include <cstdint>
#include <string>
#include <sys/types.h>

class Ser2netProcess {
  public:
    // `device` is the serial device behind both accepters, opened at `baud` 8N1 when a client connects.
    explicit Ser2netProcess(const std::string& device, int baud = 19200);
    Ser2netProcess(const Ser2netProcess&) = delete;
    Ser2netProcess& operator=(const Ser2netProcess&) = delete;
    // Stops ser2net and removes the temporary directory.
    ~Ser2netProcess();

    bool started() const { return started_; }
    const std::string& error() const { return error_; }
    std::string rfc2217Url() const { return "rfc2217://127.0.0.1:" + std::to_string(rfc2217Port_); }
    std::string rawUrl() const { return "tcp://127.0.0.1:" + std::to_string(rawPort_); }

    // Ends ser2net at once (SIGKILL): its connections go away as with a server switched off.
    void kill();
    // Starts it again on the same ports; true once it listens.
    bool restart();

  private:
    void launch();

    std::string device_;
    int baud_ = 19200;
    std::string dir_;
    std::string configPath_;
    std::string logPath_;
    std::uint16_t rfc2217Port_ = 0;
    std::uint16_t rawPort_ = 0;
    pid_t pid_ = -1;
    bool started_ = false;
    std::string error_;
};
