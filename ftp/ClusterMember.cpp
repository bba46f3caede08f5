#include "ftp/ClusterMember.h"

#include "db/ClusterNotices.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/SchemaCatalogue.h"
#include "ftp/FtpSession.h"
#include "ftp/Messages.h"
#include "ftp/SessionRegistry.h"
#include "platform/MessageThread.h"
#include "platform/Operator.h"

#include <algorithm>
#include <random>

#include <unistd.h>

namespace {

constexpr const char* kChannel = "borvane_cluster";
// Forgets are gathered for this long: well inside the lookups' lifetime.
constexpr auto kTurn = std::chrono::milliseconds(10);
constexpr std::size_t kMaxName = 100;

CClusterMember* g_member = nullptr;

// Names travel tab-separated: printable text only.
bool Travels(const std::string& name)
{
    if (name.empty() || name.size() > kMaxName)
        return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f)
            return false;
    return true;
}

// cluster, to, from, kind, request, connection id, text: the text (last) may hold tabs.
std::vector<std::string> Fields(const std::string& payload)
{
    std::vector<std::string> out;
    std::size_t at = 0;
    for (int i = 0; i < 6; ++i) {
        const std::size_t tab = payload.find('\t', at);
        if (tab == std::string::npos)
            return {};
        out.push_back(payload.substr(at, tab - at));
        at = tab + 1;
    }
    out.push_back(payload.substr(at));
    return out;
}

CClusterMember::Options Checked(CClusterMember::Options options)
{
    options.heartbeat = std::clamp(options.heartbeat, std::chrono::milliseconds(50), std::chrono::milliseconds(60000));
    return options;
}

}  // namespace

CClusterMember::CClusterMember(CDatabase& db, Options options)
    : m_db(db), m_options(Checked(std::move(options))),
      m_table(db, m_options.cluster, m_options.instance, m_options.heartbeat)
{
    if (db.engine() != Engine::PostgreSQL)
        throw CClusterRefusal("ClusterName is set, but the database is SQLite: a cluster needs PostgreSQL.");
    if (!Travels(m_options.cluster) || !Travels(m_options.instance))
        throw CClusterRefusal("ClusterName and InstanceName must be printable text of at most 100 characters.");
    try {
        m_notices = std::make_unique<CClusterNotices>(ListenerConnectInfo(db.ConnectString()), kChannel);
        if (!m_notices->TryLockName(m_options.cluster, m_options.instance))
            throw CClusterRefusal("InstanceName \"" + m_options.instance + "\" is already in use in cluster \"" +
                                  m_options.cluster + "\": every instance needs a name of its own.");
        m_table.Join();
        // Beats at once: the instances that are gone are cleared before this one counts slots.
        m_table.Beat();
    } catch (const CDBException& e) {
        throw CClusterRefusal("The cluster \"" + m_options.cluster + "\" cannot be joined: " + e.Message());
    }
    std::random_device seed;
    m_nextId = static_cast<std::uint16_t>(seed());
    m_db.Lookups().ShareForgets(true);
    m_lastBeat = std::chrono::steady_clock::now();
    m_notices->Start([this](const std::string& p) { OnNotice(p); }, [this] { EveryTurn(); }, kTurn);
}

CClusterMember::~CClusterMember()
{
    m_db.Lookups().ShareForgets(false);
    m_notices.reset();
    try {
        m_table.Leave();
    } catch (const CDBException& e) {
        // The others clear the rows once the heartbeat is missed.
        Operator().Tell(e.Message(), OperatorIcon::Error);
    }
}

std::uint16_t CClusterMember::AddSession(int domainId, const std::string& peer)
{
    auto id = m_table.AddSession(m_nextId.fetch_add(1), domainId, peer);
    if (!id)
        throw CDBException("Every connection id of the cluster is taken", "HY000");
    m_nextId = static_cast<std::uint16_t>(*id + 1);
    return *id;
}

void CClusterMember::RemoveSession(std::uint16_t connectionId)
{
    m_table.RemoveSession(connectionId);
}

bool CClusterMember::ClaimLogin(std::uint16_t connectionId, int domainId, int userId, int maxUsers,
                                const std::string& login, const std::string& address)
{
    return m_table.ClaimLogin(connectionId, domainId, userId, maxUsers, login, address);
}

std::vector<ClusterSession> CClusterMember::Sessions()
{
    return m_table.Sessions();
}

std::optional<ClusterSession> CClusterMember::Find(std::uint16_t connectionId)
{
    return m_table.Find(connectionId);
}

CClusterMember::Outcome CClusterMember::KickElsewhere(const ClusterSession& target)
{
    return Ask(target, "kick", {});
}

CClusterMember::Outcome CClusterMember::MessageElsewhere(const ClusterSession& target, const std::string& text)
{
    return Ask(target, "umsg", text);
}

void CClusterMember::PostKick(const std::string& instance, int connectionId)
{
    m_notices->Send(Payload(instance, "kick", 0, connectionId, {}));
}

void CClusterMember::PostMessage(const std::string& instance, int connectionId, const std::string& text)
{
    m_notices->Send(Payload(instance, "umsg", 0, connectionId, text));
}

std::string CClusterMember::Payload(const std::string& to, const std::string& kind, std::uint64_t request,
                                    int connectionId, const std::string& text) const
{
    return m_options.cluster + '\t' + to + '\t' + m_options.instance + '\t' + kind + '\t' + std::to_string(request) +
           '\t' + std::to_string(connectionId) + '\t' + text;
}

CClusterMember::Outcome CClusterMember::Ask(const ClusterSession& target, const char* kind, const std::string& text)
{
    std::unique_lock<std::mutex> hold(m_answerLock);
    const std::uint64_t request = m_nextRequest++;
    m_waiting[request];
    hold.unlock();
    m_notices->Send(Payload(target.instance, kind, request, target.connectionId, text));
    hold.lock();
    // The target is late, and taken for gone, after three of its own intervals.
    const auto wait = target.heartbeat > 0 ? std::chrono::milliseconds(target.heartbeat) * 3 : AnswerWait();
    const bool answered = m_answered.wait_for(hold, wait, [&] { return m_waiting[request].has_value(); });
    const std::optional<bool> answer = m_waiting[request];
    m_waiting.erase(request);
    if (!answered || !answer)
        return Outcome::NoAnswer;
    return *answer ? Outcome::Done : Outcome::NotThere;
}

void CClusterMember::OnNotice(const std::string& payload)
{
    const auto f = Fields(payload);
    if (f.size() != 7 || f[0] != m_options.cluster)
        return;
    const std::string& to = f[1];
    const std::string& from = f[2];
    const std::string& kind = f[3];
    if (kind == "forget") {
        std::uint64_t mask = 0;
        std::size_t at = 0;
        const std::string& names = f[6];
        while (at <= names.size()) {
            std::size_t comma = names.find(',', at);
            if (comma == std::string::npos)
                comma = names.size();
            const std::string name = names.substr(at, comma - at);
            if (name == "*")
                mask |= CLookupCache::kEverything;
            for (std::size_t i = 0; i < Catalogue().size() && i < 63; ++i)
                if (Catalogue()[i].name == name)
                    mask |= std::uint64_t{1} << i;
            at = comma + 1;
        }
        m_db.Lookups().ForgetShared(mask);
        return;
    }
    if (to != m_options.instance)
        return;
    std::uint64_t request = 0;
    long connectionId = -1;
    try {
        request = std::stoull(f[4]);
        connectionId = std::stol(f[5]);
    } catch (const std::exception&) {
        return;
    }
    if (kind == "done" || kind == "none") {
        std::lock_guard<std::mutex> hold(m_answerLock);
        auto it = m_waiting.find(request);
        if (it != m_waiting.end()) {
            it->second = kind == "done";
            m_answered.notify_all();
        }
        return;
    }
    bool acted = false;
    if (connectionId >= 0 && connectionId <= 65535) {
        const auto id = static_cast<std::uint16_t>(connectionId);
        if (kind == "kick") {
            if (auto target = CSessionRegistry::Instance().Find(id)) {
                CMessageThread::PostThreadMessage(target->thread, Message(WM_SESSION_END));
                acted = true;
            }
        } else if (kind == "umsg") {
            acted = CSessionRegistry::Instance().SendTo(id, f[6]);
        } else {
            return;
        }
    }
    m_notices->Send(Payload(from, acted ? "done" : "none", request, static_cast<int>(connectionId), {}));
}

void CClusterMember::EveryTurn()
{
    if (const std::uint64_t mask = m_db.Lookups().TakeShared()) {
        std::string names;
        if (mask & CLookupCache::kEverything)
            names = "*";
        for (std::size_t i = 0; i < Catalogue().size() && i < 63 && names != "*"; ++i)
            if (mask & (std::uint64_t{1} << i))
                names += (names.empty() ? "" : ",") + Catalogue()[i].name;
        m_notices->Send(Payload({}, "forget", 0, 0, names));
    }
    if (std::chrono::steady_clock::now() - m_lastBeat >= m_options.heartbeat)
        Beat();
}

void CClusterMember::Beat()
{
    m_lastBeat = std::chrono::steady_clock::now();
    try {
        if (!m_table.Beat()) {
            // Taken for dead while the database was out of reach: back in, with the sessions
            // that are still here.
            m_table.Join();
            std::vector<ClusterSession> rows;
            CSessionRegistry::Instance().ForEach([&](const CFtpSession& s) {
                ClusterSession row;
                row.connectionId = s.ConnectionId();
                row.domainId = s.DomainId();
                row.userId = s.UserId();
                row.login = s.WhoLogin();
                row.address = s.ClientAddress();
                row.peer = s.PeerAddress();
                rows.push_back(std::move(row));
            });
            for (ClusterSession& row : rows)
                m_table.RestoreSession(row);
        }
        m_beatFailed = false;
    } catch (const CDBException& e) {
        if (!m_beatFailed)
            Operator().Tell(e.Message(), OperatorIcon::Error);
        m_beatFailed = true;
    }
}

CClusterMember* Cluster()
{
    return g_member;
}

CClusterScope::CClusterScope(CClusterMember* member)
{
    g_member = member;
}

CClusterScope::~CClusterScope()
{
    g_member = nullptr;
}

std::string DefaultInstanceName(unsigned port)
{
    char host[256] = {0};
    if (::gethostname(host, sizeof host - 1) != 0 || !host[0])
        std::snprintf(host, sizeof host, "localhost");
    return std::string(host) + ":" + std::to_string(port);
}
