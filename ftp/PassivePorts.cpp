/*
 * Reads a port or a port range out of a settings text. The helpers move one shared position
 * through the text, and ParsePassivePorts accepts the value only if that position ends up at the
 * end of the text.
 */
#include "ftp/PassivePorts.h"

namespace {

void SkipBlanks(std::string_view text, std::size_t& at)
{
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
}

std::optional<unsigned> Number(std::string_view text, std::size_t& at)
{
    SkipBlanks(text, at);
    unsigned value = 0;
    const std::size_t start = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        value = value * 10 + static_cast<unsigned>(text[at] - '0');
        // Checked after each digit, so value is at most 65535 before the next multiplication and
        // cannot overflow, however long the text is.
        if (value > 65535)
            return std::nullopt;
        ++at;
    }
    if (at == start)
        return std::nullopt;
    SkipBlanks(text, at);
    return value;
}

bool Blank(std::string_view text)
{
    std::size_t at = 0;
    SkipBlanks(text, at);
    return at == text.size();
}

}  // namespace

std::optional<PortRange> ParsePassivePorts(std::string_view text)
{
    std::size_t at = 0;
    const auto first = Number(text, at);
    if (!first)
        return std::nullopt;
    auto last = first;
    if (at < text.size() && text[at] == '-') {
        ++at;
        last = Number(text, at);
    }
    // "50000-" fails for lack of a second number, "80 x" for what is left over, "0" for its zero
    // and "200-100" for its order.
    if (!last || at != text.size() || *first == 0 || *first > *last)
        return std::nullopt;
    return PortRange{*first, *last};
}

bool IsPassivePortsValue(std::string_view text)
{
    return Blank(text) || ParsePassivePorts(text).has_value();
}
