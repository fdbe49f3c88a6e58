#include "core/port_address.h"

#include <gtest/gtest.h>

#include <string>

namespace {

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

} // namespace
