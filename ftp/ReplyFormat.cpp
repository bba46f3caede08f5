/*
 * Builds reply text: a timestamp without its line end, and a reply whose lines carry the code.
 */
#include "ftp/FtpSession.h"
#include "platform/LocalTime.h"

std::string AscTime(std::time_t when)
{
    const std::tm tm = LocalTime(when);
    char buf[64] = {};
    asctime_r(&tm, buf);
    std::string s(buf);
    // asctime_r ends its text with a newline, which would break the reply line.
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    return s;
}

// "a\r\nb" with code "214" becomes "214-a\r\n214 b\r\n"; the space marks the last line, and empty
// text still gives one.
std::string FormatMultiLine(const std::string& text, const std::string& code)
{
    std::string rest = text;
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '\r' || rest.back() == '\n' ||
                             rest.back() == '\v' || rest.back() == '\f'))
        rest.pop_back();
    std::string out;
    for (std::size_t i; (i = rest.find('\r')) != std::string::npos;) {
        out += code + "-" + rest.substr(0, i) + "\r\n";
        // The character after the carriage return (its line feed) goes unread.
        rest.erase(0, std::min(rest.size(), i + 2));
    }
    out += code + " " + rest + "\r\n";
    return out;
}
