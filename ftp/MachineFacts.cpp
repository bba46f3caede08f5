#include "ftp/MachineFacts.h"

#include "platform/LocalTime.h"
#include "platform/Text.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

struct FactName {
    MachineFact fact;
    std::string_view name;
};

// The one list of facts: names as clients see them, in the order lines carry them.
constexpr FactName kFacts[] = {
    {FactType, "type"},     {FactSize, "size"},          {FactModify, "modify"},        {FactPerm, "perm"},
    {FactUnique, "unique"}, {FactUnixMode, "UNIX.mode"}, {FactUnixOwner, "UNIX.owner"}, {FactUnixGroup, "UNIX.group"},
};

// YYYYMMDDHHMMSS of a UTC time, without the C library's locks and formatting: a listing writes
// one for every entry.
void WriteUtc(char out[14], std::int64_t seconds)
{
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    std::int64_t year = 0;
    unsigned month = 1, day = 1;
    CivilFromDays(days, year, month, day);
    const int y = static_cast<int>(year < 0 ? 0 : year > 9999 ? 9999 : year);
    const int fields[6] = {y,
                           static_cast<int>(month),
                           static_cast<int>(day),
                           static_cast<int>(rest / 3600),
                           static_cast<int>(rest / 60 % 60),
                           static_cast<int>(rest % 60)};
    out[0] = static_cast<char>('0' + fields[0] / 1000);
    out[1] = static_cast<char>('0' + fields[0] / 100 % 10);
    out[2] = static_cast<char>('0' + fields[0] / 10 % 10);
    out[3] = static_cast<char>('0' + fields[0] % 10);
    for (int k = 1; k < 6; ++k) {
        out[2 + 2 * k] = static_cast<char>('0' + fields[k] / 10);
        out[3 + 2 * k] = static_cast<char>('0' + fields[k] % 10);
    }
}

}  // namespace

std::string UtcTimeValue(std::int64_t seconds)
{
    char text[14];
    WriteUtc(text, seconds);
    return std::string(text, sizeof text);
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
    // The facts go into a buffer of their own and then into the listing at once: a listing writes
    // thousands of lines. Only the texts (perm, owner, group) are bounded by their columns.
    char buffer[1024];
    char* at = buffer;
    auto put = [&](std::string_view text) {
        const std::size_t room = static_cast<std::size_t>(buffer + sizeof buffer - at);
        if (text.size() > room) {  // a very long owner or group name: spill what there is
            out.append(buffer, static_cast<std::size_t>(at - buffer));
            at = buffer;
            out.append(text);
            return;
        }
        std::memcpy(at, text.data(), text.size());
        at += text.size();
    };
    auto number = [&](std::int64_t value) {
        char digits[24];
        auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
        put(std::string_view(digits, static_cast<std::size_t>(end - digits)));
    };
    if (controlForm)
        put(" ");
    for (const FactName& f : kFacts) {
        if (!(facts & f.fact))
            continue;
        switch (f.fact) {
        case FactType:
            put("type=");
            put(e.type);
            break;
        case FactSize:
            if (!e.hasSize)
                continue;
            put("size=");
            number(e.size);
            break;
        case FactModify: {
            char text[14];
            WriteUtc(text, e.modified);
            put("modify=");
            put(std::string_view(text, sizeof text));
            break;
        }
        case FactPerm:
            put("perm=");
            put(e.perm);
            break;
        case FactUnique:
            put("unique=");
            number(e.id);
            break;
        case FactUnixMode: {
            int mode = 0;
            for (int i = 0; i < 9; ++i)
                mode |= e.bits[i] ? 1 << (8 - i) : 0;
            const char digits[] = {'0', static_cast<char>('0' + (mode >> 6)),
                                   static_cast<char>('0' + ((mode >> 3) & 7)), static_cast<char>('0' + (mode & 7))};
            put("UNIX.mode=");
            put(std::string_view(digits, sizeof digits));
            break;
        }
        case FactUnixOwner:
            put("UNIX.owner=");
            put(e.owner);
            break;
        case FactUnixGroup:
            put("UNIX.group=");
            put(e.group);
            break;
        }
        put(";");
    }
    put(" ");
    out.append(buffer, static_cast<std::size_t>(at - buffer));
    out.append(e.name);
    out.append("\r\n", 2);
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
            if (EqualsNoCase(name, f.name))
                selected |= f.fact;
        at = end + 1;
    }
    return selected;
}
