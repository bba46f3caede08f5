#pragma once
// EPRT's argument, and the "PassiveAddress" setting: the address forms of the extended data
// connection commands.

#include <optional>
#include <string>
#include <string_view>

struct ExtendedPort {
    int protocol = 0;     // 1 IPv4, 2 IPv6, as the client named it
    std::string address;  // as sent
    unsigned port = 0;
};

// "|1|132.235.1.2|6275|": a delimiter (any printable character but a digit), then protocol,
// address and port, each closed by the delimiter. None when the form is broken, the protocol is
// not a number or the port is not one of 1 to 65535. An IPv4 address must be in dotted form.
std::optional<ExtendedPort> ParseExtendedPort(std::string_view argument);

// The dotted IPv4 address a "PassiveAddress" value names (blanks around it allowed), or none:
// an empty value, or anything but an IPv4 address, reads as "not set".
std::optional<std::string> ParsePassiveAddress(std::string_view text);
