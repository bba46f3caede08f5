/*
 * Printf-style output to a file that may have failed to open: writes then do nothing, and Close is
 * where a caller learns of any failure.
 */
#include "upkeep/FormattedWrite.h"

#include "platform/Text.h"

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
    // Ownership is released first so the destructor cannot close the stream again, and the error
    // flag is read while the stream still exists.
    std::FILE* f = m_file.release();
    const bool failed = std::ferror(f) != 0;
    return std::fclose(f) == 0 && !failed;
}

void WriteFormatted(CWriteFile& file, const char* format, ...)
{
    if (!file.IsValid())
        return;
    va_list args;
    va_start(args, format);
    const std::string text = FormatTextV(format, args);
    va_end(args);
    std::fwrite(text.data(), 1, text.size(), file.Handle());
}
