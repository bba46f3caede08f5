/*
 * Checks the user behind a connected socket and the ownership and mode of a folder, each accepting
 * our effective user or root and explaining a refusal in text.
 */
#include "platform/LocalPeer.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

bool PeerIsTrusted(int fd, std::string& why)
{
    ucred cred{};
    socklen_t size = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0) {
        why = std::string("cannot read the peer's credentials: ") + std::strerror(errno);
        return false;
    }
    if (cred.uid == ::geteuid() || cred.uid == 0)
        return true;
    why = "peer uid " + std::to_string(cred.uid);
    return false;
}

std::string FolderRefusal(const std::string& dir)
{
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0)
        return "Cannot read the folder " + dir + ": " + std::strerror(errno);
    if (st.st_uid != ::geteuid() && st.st_uid != 0)
        return "The folder " + dir + " belongs to another user.";
    // Root ownership does not excuse this: a root-owned folder with mode 1777 is refused, sticky
    // bit or not.
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return "The folder " + dir + " is writable by others.";
    return {};
}
