/*
 * Keeps one libpq connection listening on a channel, passes on what other connections send there
 * and sends queued payloads of its own. The constructor connects, TryLockName may then take a
 * name, and Start hands the connection to the thread in Run, which has it to itself until the
 * destructor has joined. Send appends to a queue under m_lock and wakes the thread through an
 * eventfd. Run flushes the queue, waits on socket and eventfd together, and reconnects when the
 * link is lost. ListenerConnectInfo turns an ODBC connect string into libpq's.
 */
#include "db/ClusterNotices.h"

#include "db/DbError.h"
#include "platform/Operator.h"
#include "platform/Text.h"

#include <libpq-fe.h>
#include <odbcinst.h>

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

// KEY=VALUE;... with {braced} values, in order.
std::vector<std::pair<std::string, std::string>> ConnectAttributes(const std::string& text)
{
    std::vector<std::pair<std::string, std::string>> out;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t eq = text.find('=', i);
        if (eq == std::string::npos)
            break;
        std::string key = Trim(text.substr(i, eq - i));
        std::string value;
        i = eq + 1;
        if (i < text.size() && text[i] == '{') {
            for (++i; i < text.size(); ++i) {
                // A doubled brace stands for one and a single brace ends the value: "PWD={a;b}}c}"
                // gives "a;b}c", its semicolon kept.
                if (text[i] == '}') {
                    if (i + 1 < text.size() && text[i + 1] == '}') {
                        value += '}';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text[i];
            }
            i = text.find(';', i);
            i = i == std::string::npos ? text.size() : i + 1;
        } else {
            const std::size_t end = text.find(';', i);
            value = text.substr(i, end == std::string::npos ? std::string::npos : end - i);
            i = end == std::string::npos ? text.size() : end + 1;
        }
        out.emplace_back(std::move(key), std::move(value));
    }
    return out;
}

std::string DsnValue(const std::string& dsn, const char* key)
{
    char buffer[1024] = {0};
    SQLGetPrivateProfileString(dsn.c_str(), key, "", buffer, sizeof buffer, "odbc.ini");
    return buffer;
}

std::string Quoted(const std::string& value)
{
    // Inside a quoted value libpq wants a backslash before each quote and backslash: it's becomes
    // 'it\'s'.
    std::string out = "'";
    for (char c : value) {
        if (c == '\\' || c == '\'')
            out += '\\';
        out += c;
    }
    return out + "'";
}

std::string ErrorOf(pg_conn* conn)
{
    // PQconnectdb gives null only when it cannot allocate. The messages of libpq end in a newline,
    // which is stripped here.
    std::string text = conn ? PQerrorMessage(conn) : "out of memory";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

}  // namespace

std::string ListenerConnectInfo(const std::string& odbcConnectString)
{
    const auto given = ConnectAttributes(odbcConnectString);
    // Keys compare without case; the last of a repeated key wins, as in the driver manager.
    auto find = [&](std::string_view key) -> std::string {
        // An empty value counts as not given: "Port=5432;Port=" still yields 5432.
        std::string found;
        for (const auto& [k, v] : given)
            if (EqualsNoCase(k, key) && !v.empty())
                found = v;
        return found;
    };
    const std::string dsn = find("DSN");
    // Every spelling is tried in the connect string before any is looked up in the DSN, so a
    // Server in the string beats a Servername in odbc.ini.
    auto value = [&](std::initializer_list<const char*> keys) -> std::string {
        for (const char* k : keys)
            if (std::string v = find(k); !v.empty())
                return v;
        if (!dsn.empty())
            for (const char* k : keys)
                if (std::string v = DsnValue(dsn, k); !v.empty())
                    return v;
        return {};
    };
    const std::pair<const char*, std::string> fields[] = {
        {"host", value({"Servername", "Server"})}, {"port", value({"Port"})},
        {"dbname", value({"Database"})},           {"user", value({"UID", "Username", "UserName"})},
        {"password", value({"PWD", "Password"})},  {"sslmode", value({"SSLmode"})},
    };
    std::string info = "connect_timeout=10 application_name='borvane cluster'";
    for (const auto& [key, v] : fields)
        if (!v.empty())
            info += std::string(" ") + key + "=" + Quoted(v);
    return info;
}

CClusterNotices::CClusterNotices(std::string conninfo, std::string channel)
    : m_conninfo(std::move(conninfo)), m_channel(std::move(channel))
{
    m_wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (!Connect()) {
        // The destructor does not run for a constructor that throws, so the connection and the
        // eventfd are released here. The message is copied first because PQfinish frees it.
        std::string error = ErrorOf(m_conn);
        if (m_conn)
            PQfinish(m_conn);
        m_conn = nullptr;
        ::close(m_wake);
        throw CDBException("The cluster's notification connection failed: " + error, "08001");
    }
}

CClusterNotices::~CClusterNotices()
{
    // The flag is set before the wake-up, so the thread finds it on leaving poll. The connection
    // is closed only after the join, as the thread uses it to the end.
    m_stopping = true;
    if (m_thread.joinable()) {
        std::uint64_t one = 1;
        [[maybe_unused]] auto n = ::write(m_wake, &one, sizeof one);
        m_thread.join();
    }
    if (m_conn)
        PQfinish(m_conn);
    ::close(m_wake);
}

bool CClusterNotices::Connect()
{
    if (m_conn)
        PQfinish(m_conn);
    m_conn = PQconnectdb(m_conninfo.c_str());
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK)
        return false;
    // LISTEN takes an identifier, not a parameter. Quoting it keeps its case, so it matches the
    // text that Flush gives to pg_notify.
    char* quoted = PQescapeIdentifier(m_conn, m_channel.c_str(), m_channel.size());
    if (!quoted)
        return false;
    PGresult* r = PQexec(m_conn, ("LISTEN " + std::string(quoted)).c_str());
    PQfreemem(quoted);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    // A session's advisory locks end with it, so a new link must take the name again. On the first
    // connect m_lockCluster is still empty and this is skipped.
    if (ok && !m_lockCluster.empty() && !TryLockName(m_lockCluster, m_lockInstance))
        Operator().Tell("Another instance of cluster \"" + m_lockCluster + "\" took the name \"" + m_lockInstance +
                            "\" while the database was out of reach.",
                        OperatorIcon::Error);
    return ok;
}

bool CClusterNotices::TryLockName(const std::string& cluster, const std::string& instance)
{
    // The tab between the names keeps pairs such as "ab", "c" and "a", "bc" apart. The query
    // returns at once instead of waiting for a holder, and the names are remembered only on
    // success, for Connect to use.
    const char* values[] = {cluster.c_str(), instance.c_str()};
    PGresult* r = PQexecParams(m_conn,
                               // One 64-bit key: a key space apart from the two-key locks logins take per account.
                               "SELECT pg_try_advisory_lock(hashtextextended($1 || chr(9) || $2, 0))", 2, nullptr,
                               values, nullptr, nullptr, 0);
    const bool locked = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1 && PQgetvalue(r, 0, 0)[0] == 't';
    PQclear(r);
    if (locked) {
        m_lockCluster = cluster;
        m_lockInstance = instance;
    }
    return locked;
}

void CClusterNotices::Start(Handler onNotice, std::function<void()> everyTurn, std::chrono::milliseconds turn)
{
    m_onNotice = std::move(onNotice);
    m_everyTurn = std::move(everyTurn);
    m_turn = turn;
    m_thread = std::thread([this] { Run(); });
}

void CClusterNotices::Send(const std::string& payload)
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_outgoing.push_back(payload);
    }
    std::uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(m_wake, &one, sizeof one);
}

void CClusterNotices::Drain()
{
    while (PGnotify* n = PQnotifies(m_conn)) {
        // PostgreSQL delivers a notification to its sender as well; comparing the backend process
        // ids drops those.
        const bool own = n->be_pid == PQbackendPID(m_conn);
        std::string payload = n->extra ? n->extra : "";
        PQfreemem(n);
        if (!own && m_onNotice)
            m_onNotice(payload);
    }
}

void CClusterNotices::Flush()
{
    std::deque<std::string> sending;
    {
        // The queue is swapped out so that Send need not wait while the queries run.
        std::lock_guard<std::mutex> hold(m_lock);
        sending.swap(m_outgoing);
    }
    while (!sending.empty()) {
        const char* values[] = {m_channel.c_str(), sending.front().c_str()};
        PGresult* r = PQexecParams(m_conn, "SELECT pg_notify($1, $2)", 2, nullptr, values, nullptr, nullptr, 0);
        const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
        PQclear(r);
        if (!ok && PQstatus(m_conn) != CONNECTION_OK) {
            // Sent again on the new link.
            std::lock_guard<std::mutex> hold(m_lock);
            // Unsent payloads, the failed one included, go in front of those queued meanwhile: B
            // and C left over and D new become B, C, D.
            m_outgoing.insert(m_outgoing.begin(), sending.begin(), sending.end());
            return;
        }
        sending.pop_front();
        // The query may have read notifications off the socket along with its result, and poll
        // would not report those again.
        Drain();
    }
}

void CClusterNotices::Run()
{
    auto lastTurn = std::chrono::steady_clock::now();
    bool reported = false;
    while (!m_stopping) {
        if (PQstatus(m_conn) != CONNECTION_OK) {
            if (!Connect()) {
                if (!reported)
                    Operator().Tell(ErrorOf(m_conn), OperatorIcon::Error);
                reported = true;
                pollfd p{m_wake, POLLIN, 0};
                ::poll(&p, 1, 500);
                continue;
            }
            reported = false;
        }
        // Runs before Flush, so that what the callback queues goes out in the same pass.
        if (std::chrono::steady_clock::now() - lastTurn >= m_turn) {
            lastTurn = std::chrono::steady_clock::now();
            if (m_everyTurn)
                m_everyTurn();
        }
        Flush();
        pollfd p[2] = {{PQsocket(m_conn), POLLIN, 0}, {m_wake, POLLIN, 0}};
        // Waits only for the rest of the turn: 5 ms into a turn of 20 ms, that is 15 ms. The floor
        // of 1 matters because poll takes a negative timeout as waiting for ever.
        const int left =
            static_cast<int>(std::max<long long>(1, (m_turn - std::chrono::duration_cast<std::chrono::milliseconds>(
                                                                  std::chrono::steady_clock::now() - lastTurn))
                                                        .count()));
        if (::poll(p, 2, left) <= 0)
            continue;
        if (p[1].revents & POLLIN) {
            // Reading resets the eventfd's counter; left unread, it would make each later poll
            // return at once.
            std::uint64_t count;
            [[maybe_unused]] auto n = ::read(m_wake, &count, sizeof count);
        }
        if (p[0].revents & (POLLIN | POLLERR | POLLHUP)) {
            if (!PQconsumeInput(m_conn))
                continue;  // the link went: made again at the top
            Drain();
        }
    }
}
