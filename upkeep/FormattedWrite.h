#pragma once
// The formatted write the index files and the reports use: a file handle that may be invalid
// (a file that could not be created), and printf-style writes that skip an invalid handle.

#include <cstdio>
#include <memory>
#include <string>

class CWriteFile {
public:
    CWriteFile() = default;  // the invalid handle
    // Creates `path`, replacing any file there; invalid when that fails.
    static CWriteFile Create(const std::string& path);
    bool IsValid() const { return m_file != nullptr; }
    std::FILE* Handle() const { return m_file.get(); }
    // Flushes and closes; false when a write failed or the handle was invalid.
    bool Close();

private:
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> m_file;
};

// Formats as printf and writes the result. A line longer than the 1024-byte buffer is written
// whole rather than cut. Nothing happens on an invalid handle.
void WriteFormatted(CWriteFile& file, const char* format, ...) __attribute__((format(printf, 2, 3)));
