/*
 * Runs password hashes in forked child processes, each joined to the server by a socket pair.
 * HashInHelper takes a socket from the idle list, sends the operation byte, the password and the
 * stored value, reads back a status byte and a result text, and returns the socket to the list.
 * Serve is the other side of that exchange, so both must keep the same fields in the same order.
 * The list and the count of live helpers share one lock, which is not held while a helper works.
 */
#include "accounts/PasswordHashers.h"

#include "accounts/PasswordHash.h"

#include <sodium.h>

#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

struct Helpers {
    std::mutex lock;
    std::condition_variable freed;
    std::vector<int> idle;  // our ends of the helpers' sockets
    // Idle and busy helpers together; it falls only when an exchange fails.
    unsigned alive = 0;
};

Helpers& TheHelpers()
{
    static Helpers helpers;
    return helpers;
}

bool WriteAll(int fd, const void* data, std::size_t n)
{
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        // MSG_NOSIGNAL turns a write to a helper that has gone into an error; the default SIGPIPE
        // would end the server.
        const ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

bool ReadAll(int fd, void* data, std::size_t n)
{
    char* p = static_cast<char*>(data);
    while (n > 0) {
        // A stream may hand over fewer bytes than asked for, hence the loop; 0 means the other end
        // has closed.
        const ssize_t r = ::recv(fd, p, n, 0);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        p += r;
        n -= static_cast<std::size_t>(r);
    }
    return true;
}

// A text as its 32-bit length and its bytes.
bool WriteText(int fd, const std::string& text)
{
    const std::uint32_t n = static_cast<std::uint32_t>(text.size());
    return WriteAll(fd, &n, sizeof n) && WriteAll(fd, text.data(), text.size());
}

bool ReadText(int fd, std::string& text)
{
    std::uint32_t n = 0;
    // 65536 bytes are accepted, 65537 are not. The check comes before the resize, so a wrong
    // length cannot claim gigabytes.
    if (!ReadAll(fd, &n, sizeof n) || n > (1u << 16))
        return false;
    text.resize(n);
    return ReadAll(fd, text.data(), n);
}

// The helper's life: one request after the other until the server has gone.
[[noreturn]] void Serve(int fd)
{
    char op = 0;
    std::string password, stored;
    while (ReadAll(fd, &op, 1) && ReadText(fd, password) && ReadText(fd, stored)) {
        std::string reply;
        char status = 0;
        if (op == 'H') {
            char out[crypto_pwhash_STRBYTES];
            if (crypto_pwhash_str_alg(out, password.data(), password.size(), kHashOps, kHashMemory,
                                      crypto_pwhash_ALG_ARGON2ID13) == 0) {
                status = 1;
                reply = out;
            }
        } else if (op == 'V') {
            if (crypto_pwhash_str_verify(stored.c_str(), password.data(), password.size()) == 0) {
                status = 1;
                reply = "1";
            }
        }
        // The buffer lives on until the next request, so the password is wiped before the reply
        // goes out.
        sodium_memzero(password.data(), password.size());
        if (!WriteAll(fd, &status, 1) || !WriteText(fd, reply))
            break;
    }
    ::_exit(0);
}

}  // namespace

void StartPasswordHashers(unsigned count)
{
    // Done before the first fork, so that the helpers inherit an initialised library.
    if (sodium_init() < 0)
        return;
    Helpers& h = TheHelpers();
    std::vector<int> ours;
    for (unsigned i = 0; i < count; ++i) {
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
            break;
        const pid_t pid = ::fork();
        if (pid < 0) {
            ::close(pair[0]);
            ::close(pair[1]);
            break;
        }
        if (pid == 0) {
            // The helper: gone with the server, deaf to the signals that ask the server to stop
            // (the server ends its helpers by closing their sockets as it exits).
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::signal(SIGINT, SIG_IGN);
            ::signal(SIGTERM, SIG_IGN);
            ::signal(SIGHUP, SIG_IGN);
            // The child inherits the server's ends of the earlier helpers' sockets. Kept open
            // here, they would hide the server's exit from those helpers, whose reads end only
            // when the last copy is closed.
            for (int fd : ours)
                ::close(fd);
            ::close(pair[0]);
            Serve(pair[1]);
        }
        ::close(pair[1]);
        ours.push_back(pair[0]);
    }
    std::lock_guard g(h.lock);
    h.idle = ours;
    h.alive = static_cast<unsigned>(ours.size());
}

unsigned PasswordHashers()
{
    Helpers& h = TheHelpers();
    std::lock_guard g(h.lock);
    return h.alive;
}

bool HashInHelper(char op, const std::string& password, const std::string& stored, std::string& result)
{
    Helpers& h = TheHelpers();
    int fd = -1;
    {
        std::unique_lock g(h.lock);
        // The wait also ends when no helper is left; otherwise callers would wait for a socket
        // that nobody will return.
        h.freed.wait(g, [&] { return !h.idle.empty() || h.alive == 0; });
        if (h.alive == 0)
            return false;
        fd = h.idle.back();
        h.idle.pop_back();
    }
    char status = 0;
    const bool done = WriteAll(fd, &op, 1) && WriteText(fd, password) && WriteText(fd, stored) &&
                      ReadAll(fd, &status, 1) && ReadText(fd, result);
    {
        std::lock_guard g(h.lock);
        if (done) {
            h.idle.push_back(fd);
        } else {
            // A helper that went: the others go on, and with none left the callers hash themselves.
            ::close(fd);
            --h.alive;
        }
    }
    // Wakes all waiters, since each of them must learn of it when the last helper has gone.
    h.freed.notify_all();
    if (!done)
        return false;
    // The helper did answer, so this still returns true: the empty result tells the caller of a
    // failed hash or a mismatch.
    if (status == 0)
        result.clear();
    return true;
}
