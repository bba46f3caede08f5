#include "ftp/MachineFacts.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <ctime>

namespace {

struct FactName {
    MachineFact fact;
    std::string_view name;
};

// The one list of facts: names as clients see them, in the order lines carry them.
constexpr FactName kFacts[] = {
    {FactType, "type"},       {FactSize, "size"},           {FactModify, "modify"},
    {FactPerm, "perm"},       {FactUnique, "unique"},       {FactUnixMode, "UNIX.mode"},
    {FactUnixOwner, "UNIX.owner"}, {FactUnixGroup, "UNIX.group"},
};

bool SameLetters(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

void AppendNumber(std::string& out, std::int64_t value)
{
    char digits[24];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, end);
}

}  // namespace

std::string UtcTimeValue(std::int64_t seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

bool ParseUtcTimeValue(std::string_view text, std::int64_t& seconds)
{
    const std::size_t dot = text.find('.');
    std::string_view whole = text.substr(0, dot);
    if (whole.size() != 14)
        return false;
    for (char c : text.substr(dot == std::string_view::npos ? text.size() : dot + 1))
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    int v[6] = {};
    const int widths[6] = {4, 2, 2, 2, 2, 2};
    std::size_t at = 0;
    for (int k = 0; k < 6; ++k) {
        for (int i = 0; i < widths[k]; ++i, ++at) {
            if (!std::isdigit(static_cast<unsigned char>(whole[at])))
                return false;
            v[k] = v[k] * 10 + (whole[at] - '0');
        }
    }
    if (v[1] < 1 || v[1] > 12 || v[2] < 1 || v[2] > 31 || v[3] > 23 || v[4] > 59 || v[5] > 60)
        return false;
    std::tm tm{};
    tm.tm_year = v[0] - 1900;
    tm.tm_mon = v[1] - 1;
    tm.tm_mday = v[2];
    tm.tm_hour = v[3];
    tm.tm_min = v[4];
    tm.tm_sec = v[5];
    seconds = static_cast<std::int64_t>(timegm(&tm));
    return true;
}

std::string OctalMode(const bool bits[9])
{
    int mode = 0;
    for (int i = 0; i < 9; ++i)
        if (bits[i])
            mode |= 1 << (8 - i);
    const char digits[] = {'0', static_cast<char>('0' + ((mode >> 6) & 7)), static_cast<char>('0' + ((mode >> 3) & 7)),
                           static_cast<char>('0' + (mode & 7))};
    return std::string(digits, sizeof digits);
}

void AppendMachineLine(std::string& out, const MachineEntry& e, unsigned facts, bool controlForm)
{
    if (controlForm)
        out += ' ';
    for (const FactName& f : kFacts) {
        if (!(facts & f.fact))
            continue;
        switch (f.fact) {
        case FactType: out.append("type=").append(e.type); break;
        case FactSize:
            if (!e.hasSize)
                continue;
            out += "size=";
            AppendNumber(out, e.size);
            break;
        case FactModify: out.append("modify=").append(UtcTimeValue(e.modified)); break;
        case FactPerm: out.append("perm=").append(e.perm); break;
        case FactUnique:
            out += "unique=";
            AppendNumber(out, e.id);
            break;
        case FactUnixMode: out.append("UNIX.mode=").append(OctalMode(e.bits)); break;
        case FactUnixOwner: out.append("UNIX.owner=").append(e.owner); break;
        case FactUnixGroup: out.append("UNIX.group=").append(e.group); break;
        }
        out += ';';
    }
    out += ' ';
    out.append(e.name);
    out += "\r\n";
}

std::string FactListing(unsigned selected)
{
    std::string out;
    for (const FactName& f : kFacts) {
        out.append(f.name);
        if (selected & f.fact)
            out += '*';
        out += ';';
    }
    return out;
}

std::string FactNames(unsigned selected)
{
    std::string out;
    for (const FactName& f : kFacts)
        if (selected & f.fact)
            out.append(f.name).append(";");
    return out;
}

unsigned ParseFactSelection(std::string_view text)
{
    unsigned selected = 0;
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t end = text.find(';', at);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view name = text.substr(at, end - at);
        for (const FactName& f : kFacts)
            if (SameLetters(name, f.name))
                selected |= f.fact;
        at = end + 1;
    }
    return selected;
}
