// A port's name decides its transport: a device path is a serial port, `tcp://HOST:PORT` a raw TCP
// connection to a serial server, `rfc2217://HOST:PORT` a Telnet connection with COM-PORT-OPTION.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

enum class PortKind { Serial, RawTcp, Rfc2217 };

struct PortAddress {
    PortKind kind = PortKind::Serial;
    std::string host; // without the brackets of an IPv6 address
    std::uint16_t port = 0;
    bool valid = true; // false for a network name without a host or with a port outside 1 to 65535
};

// The scheme is matched without regard to case; anything without one of the two schemes is a serial path.
PortAddress ParsePortAddress(std::string_view name);

// The port name of a server typed as host and port (surrounding blanks dropped, an IPv6 address put in
// brackets); ParsePortAddress tells whether it is a valid one.
std::string NetworkPortName(PortKind kind, std::string_view host, std::string_view port);
