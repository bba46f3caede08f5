// libFuzzer target for CLineReader. Besides memory errors it checks that the events do not
// depend on how the bytes were cut into reads, and that they match a plain model of the
// line rules run over the whole stream.

#include "ftp/LineReader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using Events = std::vector<std::pair<CLineReader::Event, std::string>>;

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "line reader check failed: %s\n", what);
    std::abort();
}

// The rules, over the whole stream at once.
Events Model(const uint8_t* d, size_t n)
{
    Events out;
    std::string line;
    bool overflow = false, sub = false;
    size_t i = 0;
    while (i < n) {
        uint8_t c = d[i];
        if (c == 255) {
            if (i + 1 >= n)
                break;
            uint8_t cmd = d[i + 1];
            if (cmd == 255) {  // one data byte 255
                i += 2;
                if (!sub) {
                    if (line.size() < CLineReader::kMaxLine)
                        line.push_back(static_cast<char>(255));
                    else
                        overflow = true;
                }
                continue;
            }
            if (cmd == 250)
                sub = true;
            else if (cmd == 240)
                sub = false;
            if (cmd >= 251 && cmd <= 254) {
                if (n - i == 2)
                    break;
                i += 3;
            } else {
                i += 2;
            }
            continue;
        }
        ++i;
        if (sub)
            continue;
        if ((c >= 0x20 && c <= 0x7e) || c >= 0x80) {
            if (line.size() < CLineReader::kMaxLine)
                line.push_back(static_cast<char>(c));
            else
                overflow = true;
        } else if (c == '\r') {
            out.emplace_back(overflow ? CLineReader::Event::Overflow : CLineReader::Event::Line,
                             overflow ? std::string() : line);
            line.clear();
            overflow = false;
        }
    }
    return out;
}

CLineReader::Sink Collect(Events& events)
{
    return [&events](CLineReader::Event e, const std::string& line) {
        if (line.size() > CLineReader::kMaxLine)
            Fail("line longer than 255");
        for (unsigned char ch : line)
            if (ch < 0x20 || ch == 0x7f)
                Fail("control character in a line");
        events.emplace_back(e, e == CLineReader::Event::Overflow ? std::string() : line);
    };
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks how the rest is cut into reads.
    const uint8_t cut = data[0];
    const uint8_t* d = data + 1;
    const size_t n = size - 1;

    Events whole;
    {
        CLineReader reader;
        reader.Feed(std::string(reinterpret_cast<const char*>(d), n), Collect(whole));
    }

    Events pieces;
    {
        CLineReader reader;
        auto sink = Collect(pieces);
        size_t pos = 0;
        unsigned step = 0;
        while (pos < n) {
            size_t room = reader.WriteRoom();
            if (room == 0 || room > CLineReader::kMaxLine)
                Fail("no room for the next read");
            // Read sizes from 1 up to the room, varying with the cut byte.
            size_t want = 1 + (cut * 7u + step * 13u + (cut >> 3) * step) % room;
            size_t len = want < n - pos ? want : n - pos;
            std::memcpy(reader.WriteArea(), d + pos, len);
            reader.Consume(len, sink);
            pos += len;
            ++step;
        }
    }

    if (whole != pieces)
        Fail("events depend on how the stream was cut");
    if (whole != Model(d, n))
        Fail("events differ from the model");
    return 0;
}
