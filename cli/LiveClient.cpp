/*
 * Sends one request line to the running server over a Unix stream socket and reads until the
 * server closes the connection. The folder is checked before connecting and the peer before
 * anything is sent, so the order of these steps matters. The answer is then cut into data lines
 * and one closing line, and each failure on the way becomes a CRefusal.
 */
#include "cli/LiveClient.h"

#include "admin/ProgramIdentity.h"
#include "cli/Outcome.h"
#include "platform/FileHandle.h"
#include "platform/LocalPeer.h"
#include "platform/SettingsStore.h"
#include "platform/SingleInstance.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Limits each wait for more bytes, not the whole answer: the time starts again after every piece
// received.
constexpr int kAnswerTimeoutMs = 10000;

std::string SettingsFolder()
{
    const std::string path = CSettingsStore::DefaultPath();
    const std::size_t slash = path.find_last_of('/');
    // "/a/b.ini" gives "/a"; a path without a slash means the current directory.
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

}  // namespace

LiveAnswer AskServer(const std::string& request)
{
    const std::string dir = SettingsFolder();
    const std::string path = SingleInstanceSocketPath(kInstanceName, dir);
    if (::access(dir.c_str(), F_OK) != 0)
        throw CRefusal("Borvane is not running.");
    // Anyone who may write there could have put a socket of their own in the server's place.
    if (std::string refusal = FolderRefusal(dir); !refusal.empty())
        throw CRefusal(refusal);

    CFileHandle fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The test is >= because sun_path must also hold the terminating zero, which the memcpy below
    // copies with size() + 1.
    if (fd.Get() < 0 || path.size() >= sizeof address.sun_path)
        throw CRefusal("Cannot reach Borvane at " + path + ".");
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    if (::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // ENOENT means there is no socket file, ECONNREFUSED that the file is there but nobody
        // listens on it.
        if (errno == ENOENT || errno == ECONNREFUSED)
            throw CRefusal("Borvane is not running.");
        throw CRefusal("Cannot reach Borvane at " + path + ": " + std::strerror(errno));
    }
    std::string why;
    if (!PeerIsTrusted(fd.Get(), why))
        throw CRefusal("The socket " + path + " is not Borvane's (" + why + ").");

    const std::string line = request + "\n";
    for (std::size_t sent = 0; sent < line.size();) {
        // send may take only part of the line, hence the loop. MSG_NOSIGNAL makes a closed peer an
        // error return here, where SIGPIPE would end the program.
        const ssize_t n = ::send(fd.Get(), line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            throw CRefusal("Borvane did not take the command.");
        sent += static_cast<std::size_t>(n);
    }
    std::string answer;
    for (;;) {
        pollfd p{fd.Get(), POLLIN, 0};
        if (::poll(&p, 1, kAnswerTimeoutMs) <= 0)
            throw CRefusal("Borvane did not answer.");
        char buffer[4096];
        const ssize_t n = ::recv(fd.Get(), buffer, sizeof buffer, 0);
        // The server closing its end, a return of 0, is what marks the answer as complete.
        if (n <= 0)
            break;
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    LiveAnswer out;
    std::size_t start = 0;
    while (start < answer.size()) {
        const std::size_t end = answer.find('\n', start);
        const std::string l = answer.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // A last line without a newline still counts, and the loop then ends.
        start = end == std::string::npos ? answer.size() : end + 1;
        // Matches by prefix, so no data line may begin with "ok" or "error". Whatever follows the
        // closing line is ignored.
        if (l.rfind("ok", 0) == 0 || l.rfind("error", 0) == 0) {
            out.closing = l;
            break;
        }
        out.data.push_back(l);
    }
    // Data lines without a closing line are an answer cut short, and are not passed on.
    if (out.closing.empty())
        throw CRefusal("Borvane did not answer.");
    // "error No such ID" is thrown as "No such ID".
    if (out.closing.rfind("error ", 0) == 0)
        throw CRefusal(out.closing.substr(6));
    return out;
}
