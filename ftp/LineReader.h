#pragma once
// Splits control-connection bytes into command lines: Telnet sequences are removed
// (never answered), a line holds at most 255 bytes, printable ASCII or 128 to 255 (a name's
// UTF-8, kept as sent; 255 arrives doubled), ends only at a carriage return, and a line that
// overflowed is reported instead of handled.

#include <cstddef>
#include <functional>
#include <string>

class CLineReader {
public:
    static constexpr std::size_t kMaxLine = 255;
    static constexpr std::size_t kBufferSize = 256;

    enum class Event { Line, Overflow };
    using Sink = std::function<void(Event, const std::string& line)>;

    // Room for the next receive: bytes may be written at WriteArea(), up to WriteRoom().
    char* WriteArea() { return m_buffer + m_fill; }
    std::size_t WriteRoom() const { return kMaxLine - m_fill; }
    // Scans `received` new bytes placed at WriteArea(). Returns false when scanning stopped
    // early on an incomplete Telnet command (its bytes are kept for the next read).
    bool Consume(std::size_t received, const Sink& sink);

    // Forgets every byte received and not yet handed out as a line.
    void Reset();

    // Convenience for tests and fuzzing: feeds a whole segment, in as many reads as it takes.
    void Feed(const std::string& segment, const Sink& sink);

private:
    void Append(unsigned char c);

    char m_buffer[kBufferSize] = {};
    std::size_t m_fill = 0;
    std::string m_line;
    bool m_overflow = false;
    bool m_subnegotiation = false;
};
