#include "ftp/LineReader.h"

#include <algorithm>
#include <cstring>

bool CLineReader::Consume(std::size_t received, const Sink& sink)
{
    // The scan starts at the front of the buffer, so bytes kept from the last read are seen again
    // together with the new ones.
    const std::size_t end = m_fill + received;
    const auto* b = reinterpret_cast<const unsigned char*>(m_buffer);
    std::size_t i = 0;
    std::size_t keepFrom = end;
    bool stoppedEarly = false;
    while (i < end) {
        unsigned char c = b[i];
        if (c == 255) {
            if (i + 1 >= end) {
                keepFrom = i;
                stoppedEarly = true;
                break;
            }
            unsigned char cmd = b[i + 1];
            if (cmd == 255) {
                // A doubled IAC is one data byte 255.
                i += 2;
                if (!m_subnegotiation)
                    Append(255);
                continue;
            }
            if (cmd == 250) {
                m_subnegotiation = true;
                i += 2;
            } else if (cmd == 240) {
                m_subnegotiation = false;
                i += 2;
            } else if (cmd >= 251 && cmd <= 254) {
                // These commands carry a third byte. When a read ends after 255 251, both bytes
                // stay and m_fill becomes 2 until the rest arrives.
                if (end - i == 2) {
                    keepFrom = i;
                    stoppedEarly = true;
                    break;
                }
                i += 3;
            } else {
                i += 2;
            }
            continue;
        }
        ++i;
        if (m_subnegotiation)
            continue;
        if ((c >= 0x20 && c <= 0x7e) || c >= 0x80) {
            Append(c);
        } else if (c == '\r') {
            std::string line;
            // m_line is emptied before the sink runs, so the next line starts fresh. An overflowed
            // line is passed on as its first 255 bytes.
            line.swap(m_line);
            if (m_overflow) {
                m_overflow = false;
                sink(Event::Overflow, line);
            } else {
                sink(Event::Line, line);
            }
        }
        // Line feeds, tabs, DEL and other controls are dropped.
    }
    m_fill = end > keepFrom ? end - keepFrom : 0;
    if (m_fill)
        std::memmove(m_buffer, m_buffer + keepFrom, m_fill);
    return !stoppedEarly;
}

void CLineReader::Append(unsigned char c)
{
    if (m_line.size() < kMaxLine)
        m_line.push_back(static_cast<char>(c));
    else
        m_overflow = true;
}

void CLineReader::Feed(const std::string& segment, const Sink& sink)
{
    std::size_t pos = 0;
    while (pos < segment.size()) {
        // Consume keeps at most two bytes, so at least 253 are free here and the loop advances on
        // each pass.
        std::size_t n = std::min(WriteRoom(), segment.size() - pos);
        std::memcpy(WriteArea(), segment.data() + pos, n);
        pos += n;
        Consume(n, sink);
    }
}

void CLineReader::Reset()
{
    m_fill = 0;
    m_line.clear();
    m_overflow = false;
    m_subnegotiation = false;
}
