/*
 * Creates a file and writes printf-style text to it, through a stack buffer when the text fits and
 * a heap buffer of the exact size when it does not.
 */
#include "upkeep/FormattedWrite.h"

#include <cstdarg>
#include <vector>

CWriteFile CWriteFile::Create(const std::string& path)
{
    CWriteFile f;
    // Binary: the line ends written are the ones in the format texts.
    f.m_file.reset(std::fopen(path.c_str(), "wb"));
    return f;
}

bool CWriteFile::Close()
{
    if (!m_file)
        return false;
    std::FILE* f = m_file.release();
    // Read before fclose, which ends the stream's life. It reports earlier fwrite failures, which
    // WriteFormatted ignores.
    const bool failed = std::ferror(f) != 0;
    return std::fclose(f) == 0 && !failed;
}

void WriteFormatted(CWriteFile& file, const char* format, ...)
{
    if (!file.IsValid())
        return;
    char buffer[1024];
    va_list args, again;
    va_start(args, format);
    // The first vsnprintf uses up args, so a second pass needs its own copy.
    va_copy(again, args);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0) {
        va_end(again);
        return;
    }
    if (static_cast<std::size_t>(n) < sizeof buffer) {
        va_end(again);
        std::fwrite(buffer, 1, static_cast<std::size_t>(n), file.Handle());
        return;
    }
    std::vector<char> whole(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(whole.data(), whole.size(), format, again);
    va_end(again);
    std::fwrite(whole.data(), 1, static_cast<std::size_t>(n), file.Handle());
}
