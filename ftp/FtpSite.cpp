// SITE commands under the group's rights, and HELP.
#include "db/ActivityLog.h"
#include "db/Database.h"
#include "db/EntryPermissions.h"
#include "db/Queries.h"
#include "db/ReservedNames.h"
#include "db/TableRecords.h"
#include "ftp/ClusterMember.h"
#include "ftp/ClusterWhoList.h"
#include "ftp/FtpSession.h"
#include "ftp/HelpTable.h"
#include "ftp/Messages.h"
#include "ftp/SessionRegistry.h"
#include "ftp/WhoList.h"
#include "platform/MessageTarget.h"
#include "platform/MessageThread.h"
#include "platform/SettingsKeys.h"
#include "platform/Text.h"

#include <cctype>
#include <string_view>
#include <vector>

namespace {

// Exact takes the whole argument and nothing after it. Prefix hands the text behind the word to
// the handler. Leading accepts whatever follows the word and throws it away, so "WHO" and "WHO x"
// run the same handler with an empty string.
enum class SiteMatch { Exact, Prefix, Leading };

struct SiteEntry {
    std::string_view word;  // prefix entries include their blank
    SiteMatch match;
    void (CFtpSession::*handler)(const std::string&);
    int right;  // 0: no right is checked
    bool needsLogin;
};

using S = CFtpSession;
const SiteEntry kSiteTable[] = {
    {"IDLE", SiteMatch::Exact, &S::SiteIdleShow, 0, false}, {"IDLE ", SiteMatch::Prefix, &S::SiteIdleSet, 0, true},
    {"ANON ", SiteMatch::Prefix, &S::SiteAnonSet, 2, true}, {"ANON", SiteMatch::Leading, &S::SiteAnonShow, 0, false},
    {"CHMOD ", SiteMatch::Prefix, &S::SiteChmod, 4, true},  {"CHGRP ", SiteMatch::Prefix, &S::SiteChgrp, 3, true},
    {"CHOWN ", SiteMatch::Prefix, &S::SiteChown, 5, true},  {"WHO", SiteMatch::Leading, &S::SiteWho, 11, true},
    {"MSG ", SiteMatch::Prefix, &S::SiteMsg, 9, true},      {"UMSG ", SiteMatch::Prefix, &S::SiteUmsg, 10, true},
    {"KICK ", SiteMatch::Prefix, &S::SiteKick, 8, true},    {"DENY ", SiteMatch::Prefix, &S::SiteDeny, 6, true},
    {"ALLOW ", SiteMatch::Prefix, &S::SiteAllow, 1, true},
};

// Returns the size of s when only blanks remain, so callers must test the index before reading
// there.
std::size_t SkipSpace(const std::string& s, std::size_t i)
{
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
        ++i;
    return i;
}

// A decimal number at i, stopping at the first non-digit; kept within int.
long ReadNumber(const std::string& s, std::size_t& i)
{
    // Without a digit at i the result is 0 and i does not move, so a caller that must tell "0"
    // from no number has to look at the text itself.
    long v = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
        v = v * 10 + (s[i] - '0');
        // Capped after every digit, so a long run of digits stays at 1000000000 instead of
        // growing. That is still far above the limits the callers test, 7200 and 65535, so it is
        // refused there.
        if (v > 1000000000L)
            v = 1000000000L;
        ++i;
    }
    return v;
}

}  // namespace

void CFtpSession::OnSite(const std::string& argument)
{
    for (const auto& e : kSiteTable) {
        bool hit = false;
        std::string rest;
        switch (e.match) {
        case SiteMatch::Exact: hit = argument.size() == e.word.size() && StartsWithNoCase(argument, e.word); break;
        case SiteMatch::Prefix:
            hit = StartsWithNoCase(argument, e.word);
            if (hit)
                rest = argument.substr(e.word.size());
            break;
        case SiteMatch::Leading: hit = StartsWithNoCase(argument, e.word); break;
        }
        if (!hit)
            continue;
        if (e.needsLogin && !m_loggedIn) {
            Reply("530 Not Logged in.\r\n");
            return;
        }
        if (e.right != 0 && !HasSiteRight(e.right)) {
            Reply("500 Command not available\r\n");
            return;
        }
        (this->*e.handler)(rest);
        return;
    }
    Reply("500 Unknown command: 'SITE %s'\r\n", argument.c_str());
}

void CFtpSession::SiteIdleShow(const std::string&)
{
    Reply("200 Current idle time limit is %d seconds.  Maximum 7200.\r\n", m_idleLimit);
}

void CFtpSession::SiteIdleSet(const std::string& a)
{
    // ReadNumber would turn a missing number into 0 and earn the range reply, so text that does
    // not start with a digit is answered as an unknown command first. Text after the digits is
    // ignored: "600 x" sets 600.
    if (a.empty() || !std::isdigit(static_cast<unsigned char>(a[0]))) {
        Reply("500 Unknown command: 'SITE IDLE %s'\r\n", a.c_str());
        return;
    }
    std::size_t i = 0;
    long seconds = ReadNumber(a, i);
    if (seconds < 30 || seconds > 7200) {
        Reply("501 Idle time must be between 30 and 7200 seconds.\r\n");
        return;
    }
    // Changes this session alone; a new session starts from the "Timeout" setting again.
    m_idleLimit = static_cast<int>(seconds);
    Reply("200 Idle time set to %d seconds.\r\n", m_idleLimit);
}

void CFtpSession::SiteAnonSet(const std::string& a)
{
    bool allow = a.size() == 5 && StartsWithNoCase(a, "ALLOW");
    bool deny = a.size() == 4 && StartsWithNoCase(a, "DENY");
    if (!allow && !deny) {
        Reply("500 Unknown command: 'SITE ANON %s'\r\n", a.c_str());
        return;
    }
    SetGuestLocked(m_domainId, !allow);
    Reply(allow ? "200 Anonymous logins allowed.\r\n" : "200 Anonymous logins not allowed.\r\n");
}

void CFtpSession::SiteAnonShow(const std::string&)
{
    CDBUser user;
    user.Open(UserByLogin(m_domainId, kAnonymousLogin));
    if (!user.IsEOF() && !user.m_Locked.Value())
        Reply("200 Anonymous logins allowed.\r\n");
    else
        Reply("200 Anonymous logins not allowed.\r\n");
}

void CFtpSession::SiteChmod(const std::string& a)
{
    if (a.size() < 3 || a[0] < '0' || a[0] > '7' || a[1] < '0' || a[1] > '7' || a[2] < '0' || a[2] > '7') {
        Reply("500 Invalid file mode.  Must be three octal digits.\r\n");
        return;
    }
    const std::string path = a.size() > 4 ? a.substr(4) : std::string();
    CDBFile row;
    auto id = ResolvePath(path);
    if (!id || !row.OpenById(*id)) {
        Reply("550 No such file or path.\r\n");
        return;
    }
    row.Edit();
    SetRecordPermissions(row, PermissionsOfDigits(a[0] - '0', a[1] - '0', a[2] - '0'));
    row.Update();
    WriteLog(m_userId, m_clientAddress, LogCHMOD, *id);
    Reply("250 File security changed.\r\n");
}

void CFtpSession::SiteChgrp(const std::string& a)
{
    SiteChangeOwnerOrGroup(a, true);
}

void CFtpSession::SiteChown(const std::string& a)
{
    SiteChangeOwnerOrGroup(a, false);
}

void CFtpSession::SiteChangeOwnerOrGroup(const std::string& a, bool group)
{
    std::size_t i = SkipSpace(a, 0);
    std::string name;
    while (i < a.size() && !std::isspace(static_cast<unsigned char>(a[i]))) {
        char c = a[i++];
        if (((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') && name.size() < 39)
            name += c;
    }
    i = SkipSpace(a, i);
    const std::string path = a.substr(i);

    // Only the session's own domain: a right in one virtual server reaches no other.
    std::int32_t newId = 0;
    if (group) {
        CDBGroup g;
        g.Open(GroupByName(m_domainId, name));
        if (g.IsEOF()) {
            Reply("550 No such group.\r\n");
            return;
        }
        newId = g.m_ID.Value();
    } else {
        CDBUser u;
        u.Open(UserByLogin(m_domainId, name));
        if (u.IsEOF()) {
            Reply("550 No such user.\r\n");
            return;
        }
        newId = u.m_ID.Value();
    }
    CDBFile row;
    auto id = ResolvePath(path);
    if (!id || !row.OpenById(*id)) {
        Reply("550 No such file or path.\r\n");
        return;
    }
    row.Edit();
    if (group)
        row.m_GroupID = newId;
    else
        row.m_UserID = newId;
    row.Update();
    WriteLog(m_userId, m_clientAddress, group ? LogCHGRP : LogCHOWN, *id);
    Reply(group ? "250 File group changed.\r\n" : "250 File ownership changed.\r\n");
}

void CFtpSession::SiteWho(const std::string&)
{
    // In a cluster, read before the first line: a database error is then the command's one reply.
    // On one server, gathered under the registry lock and replied after it: a reply may wait on
    // the window thread.
    CClusterMember* cluster = Cluster();
    const std::vector<std::string> lines =
        cluster ? ClusterWhoListing(cluster->Sessions()) : WhoListing(CurrentSessions());
    std::string pending;
    pending.swap(m_pending);
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        Reply("%s", lines[i].c_str());
    m_pending.swap(pending);
    Reply("%s", lines.back().c_str());
}

void CFtpSession::SiteMsg(const std::string& text)
{
    std::string sender;
    {
        // Other threads read these fields under this lock. The block ends before the post and the
        // reply, so neither runs while it is held.
        std::lock_guard g(CSessionRegistry::Instance().Lock());
        sender = m_anonymous ? "Anon(" + m_clientAddress + ")" : m_userNameShown;
    }
    Message m(WM_CONSOLE_MESSAGE);
    m.text = sender + ": " + text;
    CMessageTarget::Post(m_mainWindow, std::move(m));
    Reply("200 Console message sent.\r\n");
    WriteLog(m_userId, m_clientAddress, LogCONSOLE, 0, text);
}

void CFtpSession::SiteUmsg(const std::string& a)
{
    std::size_t i = SkipSpace(a, 0);
    long id = ReadNumber(a, i);
    if (i >= a.size() || a[i] != ' ') {
        Reply("500 'UMSG' Syntax error.\r\n");
        return;
    }
    const std::string text = a.substr(i + 1);
    if (CClusterMember* cluster = Cluster(); cluster && id >= 0 && id <= 65535) {
        const auto row = cluster->Find(static_cast<std::uint16_t>(id));
        if (row && row->instance != cluster->Instance()) {
            const bool delivered = cluster->MessageElsewhere(*row, text) == CClusterMember::Outcome::Done;
            Reply(delivered ? "200 Message sent.\r\n" : "550 No such connection.\r\n");
            return;
        }
    }
    bool sent = id >= 0 && id <= 65535 && CSessionRegistry::Instance().SendTo(static_cast<std::uint16_t>(id), text);
    Reply(sent ? "200 Message sent.\r\n" : "550 No such connection.\r\n");
}

void CFtpSession::SiteKick(const std::string& a)
{
    std::size_t i = SkipSpace(a, 0);
    long id = ReadNumber(a, i);
    if (CClusterMember* cluster = Cluster(); cluster && id >= 0 && id <= 65535) {
        const auto row = cluster->Find(static_cast<std::uint16_t>(id));
        if (row && row->instance != cluster->Instance()) {
            switch (cluster->KickElsewhere(*row)) {
            case CClusterMember::Outcome::Done:
                WriteLog(m_userId, m_clientAddress, LogKICK, row->userId);
                Reply("200 User kicked.\r\n");
                break;
            case CClusterMember::Outcome::NotThere: Reply("550 Unable to kick user.\r\n"); break;
            case CClusterMember::Outcome::NoAnswer: Reply("550 No such connection.\r\n"); break;
            }
            return;
        }
    }
    auto target =
        id >= 0 && id <= 65535 ? CSessionRegistry::Instance().Find(static_cast<std::uint16_t>(id)) : std::nullopt;
    if (!target) {
        Reply("550 Unable to kick user.\r\n");
        return;
    }
    WriteLog(m_userId, m_clientAddress, LogKICK, target->userId);
    CMessageThread::PostThreadMessage(target->thread, Message(WM_SESSION_END));
    Reply("200 User kicked.\r\n");
}

void CFtpSession::SiteDeny(const std::string& login)
{
    SiteLock(login, true);
}

void CFtpSession::SiteAllow(const std::string& login)
{
    SiteLock(login, false);
}

void CFtpSession::SiteLock(const std::string& login, bool lock)
{
    CDBUser user;
    // Matched as a literal, and only in the session's own domain.
    user.Open(UserByLogin(m_domainId, login));
    if (user.IsEOF()) {
        Reply("530 User %s not found.\r\n", login.c_str());
        return;
    }
    user.Edit();
    user.m_Locked = lock;
    user.Update();
    Reply("200 User access updated.\r\n");
}

void CFtpSession::OnHelp(const std::string&)
{
    std::string pending;
    pending.swap(m_pending);
    Reply("214-The following commands are recognized (* unimplemented).\r\n");
    for (const std::string& line : HelpCommandLines(m_extended, m_tlsContext != nullptr))
        Reply("%s", line.c_str());
    m_pending.swap(pending);
    Reply("214 Direct bug reports and comments to %s.\r\n", SettingString("Mail").c_str());
}

void CFtpSession::OnHelpTopic(const std::string& topic)
{
    const std::string upper = ToUpperAscii(topic);
    if (upper == "SITE") {
        std::string pending;
        pending.swap(m_pending);
        Reply("%s", std::string(kHelpSiteText).c_str());
        m_pending.swap(pending);
        Reply("214 bug reports and comments to %s.\r\n", SettingString("Mail").c_str());
        return;
    }
    std::string_view text = FindHelpTopic(upper, m_extended);
    if (!text.empty())
        Reply("214 Syntax: %s\r\n", std::string(text).c_str());
    else
        Reply("502 Unknown command '%s'.\r\n", upper.c_str());
}
