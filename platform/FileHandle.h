/*
 * Ownership is exclusive: copying is deleted and a move leaves -1 in the source, so two handles
 * never close the same descriptor.
 */
#pragma once
// An open file descriptor that closes itself.

#include <unistd.h>

#include <utility>

class CFileHandle {
public:
    CFileHandle() = default;
    explicit CFileHandle(int fd) : m_fd(fd) {}
    ~CFileHandle() { Close(); }
    CFileHandle(CFileHandle&& o) noexcept : m_fd(std::exchange(o.m_fd, -1)) {}
    CFileHandle& operator=(CFileHandle&& o) noexcept
    {
        if (this != &o) {
            // The descriptor held so far is closed before the new one replaces it, or it would
            // leak.
            Close();
            m_fd = std::exchange(o.m_fd, -1);
        }
        return *this;
    }
    CFileHandle(const CFileHandle&) = delete;
    CFileHandle& operator=(const CFileHandle&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    int Get() const { return m_fd; }
    void Close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
};
