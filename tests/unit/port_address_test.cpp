/*
 * Covers the two directions between a port name and its parts: ParsePortAddress splits a name into
 * transport, host and port, and NetworkPortName builds a name from what a user typed. The first
 * table feeds names to the parser. The second builds a name, checks its text, parses it and, if it
 * is valid, builds it again to see that nothing is lost. Building does not reject bad input; the
 * parser decides whether a name is usable.
 */
#include "core/port_address.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Host and port count only for valid network names; in the other rows they are fillers.
struct AddressCase {
    const char* name;
    const char* text;
    PortKind kind;
    bool valid;
    const char* host;
    std::uint16_t port;
};

class PortAddressParse : public testing::TestWithParam<AddressCase> {};

TEST_P(PortAddressParse, NameDecidesTheTransport) {
    const AddressCase& c = GetParam();
    const PortAddress a = ParsePortAddress(c.text);
    EXPECT_EQ(a.kind, c.kind);
    EXPECT_EQ(a.valid, c.valid);
    if (c.valid && c.kind != PortKind::Serial) {
        EXPECT_EQ(a.host, c.host);
        EXPECT_EQ(a.port, c.port);
    }
}

// Ports 0 and 65536 frame the valid range of 1 to 65535. An IPv6 host needs brackets, because its
// own colons could not be told from the one before the port; the parsed host comes back without
// them. The scheme may be in capitals, and one trailing slash is accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, PortAddressParse,
    testing::Values(
        AddressCase{"DevicePath", "/dev/ttyUSB0", PortKind::Serial, true, "", 0},
        AddressCase{"Raw", "tcp://10.0.0.7:4001", PortKind::RawTcp, true, "10.0.0.7", 4001},
        AddressCase{"Rfc2217", "rfc2217://server.local:2217", PortKind::Rfc2217, true, "server.local", 2217},
        AddressCase{"SchemeInCapitals", "RFC2217://host:1", PortKind::Rfc2217, true, "host", 1},
        AddressCase{"TrailingSlash", "tcp://host:4001/", PortKind::RawTcp, true, "host", 4001},
        AddressCase{"Ipv6InBrackets", "rfc2217://[::1]:4001", PortKind::Rfc2217, true, "::1", 4001},
        AddressCase{"Ipv6WithoutBrackets", "tcp://::1:4001", PortKind::RawTcp, false, "", 0},
        AddressCase{"NoPort", "tcp://host", PortKind::RawTcp, false, "", 0},
        AddressCase{"PortZero", "tcp://host:0", PortKind::RawTcp, false, "", 0},
        AddressCase{"PortTooHigh", "tcp://host:65536", PortKind::RawTcp, false, "", 0},
        AddressCase{"PortNotANumber", "rfc2217://host:40x1", PortKind::Rfc2217, false, "", 0},
        AddressCase{"NoHost", "rfc2217://:4001", PortKind::Rfc2217, false, "", 0}),
    [](const testing::TestParamInfo<AddressCase>& p) { return std::string(p.param.name); });

// The port is text, as typed, so rows can hold an empty or non-numeric one.
struct TypedServer {
    const char* name;
    PortKind kind;
    const char* host;
    const char* port;
    const char* portName;
    bool valid;
};

class NetworkPortNames : public testing::TestWithParam<TypedServer> {};

// What the connection dialog's fields make of a server: a name the link opens as it was typed.
TEST_P(NetworkPortNames, TypedHostAndPortMakeTheNameTheLinkOpens) {
    const TypedServer& c = GetParam();
    const std::string name = NetworkPortName(c.kind, c.host, c.port);
    EXPECT_EQ(name, c.portName);
    const PortAddress parsed = ParsePortAddress(name);
    EXPECT_EQ(parsed.valid, c.valid);
    if (c.valid) {
        EXPECT_EQ(parsed.kind, c.kind);
        // Closes the circle: "[::1]" is parsed to "::1", and building must put the brackets back
        // to reach the same name.
        EXPECT_EQ(NetworkPortName(parsed.kind, parsed.host, std::to_string(parsed.port)), name);
    }
}

// Blanks around host and port are trimmed, but one inside the host stays and makes the name
// invalid. Brackets are added to a bare IPv6 address and not doubled when they were typed.
INSTANTIATE_TEST_SUITE_P(
    Fields, NetworkPortNames,
    testing::Values(
        TypedServer{"Rfc2217", PortKind::Rfc2217, "127.0.0.1", "4001", "rfc2217://127.0.0.1:4001", true},
        TypedServer{"RawWithBlanks", PortKind::RawTcp, " server.plant ", " 4002 ", "tcp://server.plant:4002",
                    true},
        TypedServer{"Ipv6", PortKind::Rfc2217, "::1", "4001", "rfc2217://[::1]:4001", true},
        TypedServer{"Ipv6InBrackets", PortKind::RawTcp, "[fe80::1]", "23", "tcp://[fe80::1]:23", true},
        TypedServer{"NoHost", PortKind::Rfc2217, "  ", "4001", "rfc2217://:4001", false},
        TypedServer{"NoPort", PortKind::RawTcp, "host", "", "tcp://host:", false},
        TypedServer{"PortNotANumber", PortKind::RawTcp, "host", "telnet", "tcp://host:telnet", false},
        TypedServer{"BlankInsideHost", PortKind::Rfc2217, "my host", "4001", "rfc2217://my host:4001", false},
        TypedServer{"PathInHost", PortKind::Rfc2217, "host/x", "4001", "rfc2217://host/x:4001", false}),
    [](const testing::TestParamInfo<TypedServer>& p) { return std::string(p.param.name); });

} // namespace
