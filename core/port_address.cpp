#include "core/port_address.h"

#include <cctype>

namespace {

// Only the text is folded to lower case, so the prefix must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

} // namespace

std::string NetworkPortName(PortKind kind, std::string_view host, std::string_view port) {
    host = Trimmed(host);
    // The search for a colon comes first, so front() is not reached for an empty host. A bare ::1
    // gets brackets, [::1] is left as it is.
    const bool ipv6 = host.find(':') != std::string_view::npos && host.front() != '[';
    std::string name = kind == PortKind::RawTcp ? "tcp://" : "rfc2217://";
    name += ipv6 ? "[" + std::string(host) + "]" : std::string(host);
    name += ':';
    name += Trimmed(port);
    return name;
}

PortAddress ParsePortAddress(std::string_view name) {
    PortAddress a;
    std::string_view rest;
    if (StartsWithNoCase(name, "tcp://")) {
        a.kind = PortKind::RawTcp;
        rest = name.substr(6);
    } else if (StartsWithNoCase(name, "rfc2217://")) {
        a.kind = PortKind::Rfc2217;
        rest = name.substr(10);
    } else {
        return a;
    }
    a.valid = false;
    if (!rest.empty() && rest.back() == '/')
        rest.remove_suffix(1);
    // The last colon separates the port: [::1]:4000 splits into [::1] and 4000.
    const std::size_t colon = rest.rfind(':');
    if (colon == std::string_view::npos)
        return a;
    std::string_view host = rest.substr(0, colon);
    const std::string_view port = rest.substr(colon + 1);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    else if (host.find(':') != std::string_view::npos)
        return a; // an IPv6 address needs its brackets
    // Five digits at most keep the number below 100000, so the sum cannot overflow before the
    // range check.
    if (host.empty() || port.empty() || port.size() > 5)
        return a;
    unsigned long number = 0;
    for (const char c : port) {
        if (c < '0' || c > '9')
            return a;
        number = number * 10 + static_cast<unsigned long>(c - '0');
    }
    if (number < 1 || number > 65535)
        return a;
    for (const char c : host)
        if (std::isspace(static_cast<unsigned char>(c)) || c == '/')
            return a;
    a.host = std::string(host);
    a.port = static_cast<std::uint16_t>(number);
    a.valid = true;
    return a;
}
