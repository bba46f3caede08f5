#include "ftp/ExtendedPort.h"

#include <arpa/inet.h>

namespace {

std::optional<std::string> DottedIpv4(std::string_view text)
{
    const std::string copy(text);
    in_addr a{};
    if (copy.empty() || inet_pton(AF_INET, copy.c_str(), &a) != 1)
        return std::nullopt;
    char back[INET_ADDRSTRLEN];
    if (!inet_ntop(AF_INET, &a, back, sizeof back))
        return std::nullopt;
    return std::string(back);
}

bool Number(std::string_view text, unsigned limit, unsigned& value)
{
    if (text.empty() || text.size() > 5)
        return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value <= limit;
}

}  // namespace

std::optional<ExtendedPort> ParseExtendedPort(std::string_view a)
{
    if (a.size() < 7)
        return std::nullopt;
    const char d = a[0];
    if (d < 33 || d > 126 || (d >= '0' && d <= '9'))
        return std::nullopt;
    std::string_view fields[3];
    std::size_t at = 1;
    for (auto& field : fields) {
        const std::size_t end = a.find(d, at);
        if (end == std::string_view::npos)
            return std::nullopt;
        field = a.substr(at, end - at);
        at = end + 1;
    }
    if (at != a.size())
        return std::nullopt;
    unsigned protocol = 0, port = 0;
    if (!Number(fields[0], 65535, protocol) || !Number(fields[2], 65535, port) || port == 0 || fields[1].empty())
        return std::nullopt;
    ExtendedPort result;
    result.protocol = static_cast<int>(protocol);
    result.address = std::string(fields[1]);
    result.port = port;
    if (protocol == 1) {
        const auto dotted = DottedIpv4(fields[1]);
        if (!dotted || *dotted != fields[1])
            return std::nullopt;
    }
    return result;
}

std::optional<std::string> ParsePassiveAddress(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return DottedIpv4(text);
}
