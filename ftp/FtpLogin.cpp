// The greeting, USER and PASS: named users and anonymous guests of the session's domain.
#include "accounts/PasswordHash.h"
#include "db/ActivityLog.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Queries.h"
#include "db/QueryRecords.h"
#include "db/ReservedNames.h"
#include "db/TableRecords.h"
#include "ftp/AccountSlots.h"
#include "ftp/FtpSession.h"
#include "ftp/LoginBans.h"
#include "ftp/Messages.h"
#include "ftp/SessionRegistry.h"
#include "platform/MessageTarget.h"
#include "platform/Operator.h"
#include "platform/SettingsKeys.h"

#include <QTimer>

#include <cstdio>

namespace {
constexpr std::size_t kMaxPassword = 19;  // 20 characters or more never log in

// A line for the journal (standard error under systemd), never for the window: a message box
// per wrong password would hand the screen to whoever guesses.
void JournalLine(const std::string& text)
{
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
}
}  // namespace

std::string CFtpSession::BuildGreeting() const
{
    std::string name = m_domainName;
    std::string motd;
    if (IsDatabaseOpen()) {
        // Built while the thread starts, where an error would end the process: a database
        // gone since the listener asked leaves the greeting without its message.
        try {
            CDBHome home;
            if (home.OpenById(m_domainId)) {
                name = home.m_Name.Value();
                motd = home.m_MOTD.Value();
            }
        } catch (const CDBException& e) {
            Operator().Tell(e.Message(), OperatorIcon::Error);
        }
    }
    char line[512];
    std::snprintf(line, sizeof line, "Borvane Version 4.00,  %s ready on %s.\r\n", AscTime(std::time(nullptr)).c_str(),
                  name.c_str());
    return line + motd;
}

void CFtpSession::PostToMainWindow(unsigned id, const std::string& text)
{
    Message m(id);
    m.wParam = m_threadId;
    m.text = text;
    CMessageTarget::Post(m_mainWindow, std::move(m));
}

void CFtpSession::OnUser(const std::string& name)
{
    if (m_loggedIn) {
        Reply("530 User '%s' access denied.\r\n", name.c_str());
        return;
    }
    if (LoginNeedsTls(name)) {
        Reply("530 TLS required.\r\n");
        return;
    }
    if (name == kAnonymousLogin) {
        Reply("331 Guest login OK.  Send your complete e-mail address as password.\r\n");
        m_userName = name;
        std::lock_guard g(CSessionRegistry::Instance().Lock());
        m_anonymous = true;
        return;
    }
    if (name == kSystemLogin) {
        Reply("421-System access not allowed.\r\n421 Closing control connection.\r\n");
        EndSession();
        return;
    }
    m_userName = name;
    {
        std::lock_guard g(CSessionRegistry::Instance().Lock());
        m_anonymous = false;
    }
    Reply("331 Password required for %s.\r\n", name.c_str());
}

void CFtpSession::OnPass(const std::string& password)
{
    if (m_loggedIn) {
        // A second login would take a second slot that the session never gives back.
        Reply("503 Already logged in.\r\n");
        return;
    }
    if (m_userName.empty()) {
        Reply("503 Bad sequence.  Do 'USER' first.\r\n");
        return;
    }
    if (m_anonymous)
        AnonymousLogin(password);
    else
        NamedLogin(password);
}

void CFtpSession::LoadSiteRights()
{
    for (bool& r : m_siteRights)
        r = false;
    CDBSiteList list;
    list.Open(SiteRightsOf(m_groupId));
    for (; !list.IsEOF(); list.MoveNext()) {
        int id = list.m_SiteID.Value();
        if (id >= 1 && id <= 11)
            m_siteRights[id] = true;
    }
}

void CFtpSession::QueueLoginMessage(const CDBUser& user, const std::string& last)
{
    std::string message = user.m_Message.Value();
    if (!message.empty() && message.back() != '\n')
        message += "\r\n";
    QueueRaw(FormatMultiLine(message + last, "230"));
}

void CFtpSession::LoadAccount(const CDBUser& user)
{
    m_groupId = user.m_Group.Value();
    m_dirIds[0] = user.m_RootDirectory.Value();
    m_depth = 0;
    LoadSiteRights();
    m_ratio = user.m_Ratio.Value();
    m_deleteOwnFiles = user.m_DeleteOwnFiles.Value();
    m_overwriteOwnFiles = user.m_OverwriteOwnFiles.Value();
    m_renameOwnFiles = user.m_RenameOwnFiles.Value();
    m_downloadBytes = m_uploadBytes = 0;
}

void CFtpSession::EnterAccount(CDBUser& user)
{
    ChangeToStartDirectory(user.m_StartDirectory.Value());
    user.Edit();
    user.m_LastOn = DbNow();
    user.Update();
}

void CFtpSession::AnonymousLogin(const std::string& password)
{
    CDBUser user;
    user.Open(UserByLogin(m_domainId, kAnonymousLogin));
    if (user.IsEOF() || user.m_Locked.Value()) {
        Reply("530 Anonymous logins not permitted\r\n");
        return;
    }
    if (!TakeAccountSlot(user.m_ID.Value(), user.m_MaxUsers.Value(), "Anonymous (" + password + ")",
                         m_hostName.empty() ? m_peerAddress : m_hostName)) {
        Reply("530 Too many anonymous logins\r\n");
        return;
    }
    m_loggedIn = true;
    m_userId = user.m_ID.Value();

    QueueLoginMessage(user, "Anonymous login ok.  Access restrictions apply.");

    {
        std::lock_guard g(CSessionRegistry::Instance().Lock());
        m_userNameShown = "Anonymous";
        m_anonPassword = password;
        m_clientAddress = m_hostName.empty() ? m_peerAddress : m_hostName;
    }
    LoadAccount(user);

    PostToMainWindow(WM_CONNECTION_USER, "Anon " + m_clientAddress);
    WriteLog(m_userId, m_clientAddress, LogLOGIN, 0);
    EnterAccount(user);
}

void CFtpSession::LoginFailed(const std::string& name)
{
    ++m_loginFailures;
    const std::string& address = m_peerAddress;
    // One line per failure for tools that watch the journal: the address first, so that no
    // login name can pass for it; the name with its quotes and odd bytes escaped.
    std::string shown;
    for (unsigned char c : name) {
        if (c < 0x20 || c >= 0x7f || c == '"' || c == '\\') {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            shown += hex;
        } else {
            shown += static_cast<char>(c);
        }
    }
    JournalLine("Failed login from " + address + " for user \"" + shown + "\"");
    const int banFailures = SettingInt("BanFailures");
    const int banMinutes = SettingInt("BanMinutes");
    if (CLoginBans::Instance().Failed(address, CLoginBans::Now(), banFailures, banMinutes))
        JournalLine("Banned " + address + " for " + std::to_string(banMinutes) + " min after " +
                    std::to_string(banFailures) + " failed logins");

    const int most = SettingInt("MaxLoginFailures");
    const bool last = most > 0 && m_loginFailures >= most;
    const int delay = SettingInt("LoginFailDelay");
    if (delay <= 0) {
        AnswerFailedLogin(last);
        return;
    }
    // The reply waits in this thread's loop, which serves the session's other events meanwhile;
    // no further command of this client is read until it has gone.
    if (!m_failDelay) {
        m_failDelay = std::make_unique<QTimer>();
        m_failDelay->setSingleShot(true);
        m_failDelay->setTimerType(Qt::PreciseTimer);  // a coarse timer may fire 5% early
    }
    m_failDelay->disconnect();
    QObject::connect(m_failDelay.get(), &QTimer::timeout, [this, last] { AnswerFailedLogin(last); });
    m_failAnswerDue = true;
    UpdateInput();
    m_failDelay->start(delay);
}

void CFtpSession::AnswerFailedLogin(bool last)
{
    m_failAnswerDue = false;
    Reply("530 Incorrect login\r\n");
    if (last) {
        Reply("421 Too many failed logins.\r\n");
        EndSession();
        return;
    }
    UpdateInput();
}

void CFtpSession::NamedLogin(const std::string& password)
{
    // Whatever fails, the client must send USER again.
    std::string name;
    name.swap(m_userName);
    if (password.size() > kMaxPassword) {
        LoginFailed(name);
        return;
    }
    CDBUser user;
    user.Open(UserByLogin(m_domainId, name));
    // Logins compare without regard to case, so "Anonymous" also finds the guest's row:
    // the row spelt exactly as typed wins, else the first one.
    while (!user.IsEOF() && user.m_Login.Value() != name)
        user.MoveNext();
    if (user.IsEOF())
        user.Requery();
    if (user.IsEOF() || !PasswordMatches(user.m_Password.Value(), password)) {
        LoginFailed(name);
        return;
    }
    if (user.m_Locked.Value()) {
        Reply("530 Account locked. Cannot login.\r\n");
        return;
    }
    // A named user's address is not shown after login.
    if (!TakeAccountSlot(user.m_ID.Value(), user.m_MaxUsers.Value(), name, "")) {
        Reply("530 Too many users for this account or class.\r\n");
        return;
    }
    m_userName = name;
    m_loggedIn = true;
    m_userId = user.m_ID.Value();

    QueueLoginMessage(user, "User '" + name + "' logged in\r\n");

    {
        std::lock_guard g(CSessionRegistry::Instance().Lock());
        m_userNameShown = name;
    }
    LoadAccount(user);
    m_spaceLimit = user.m_SpaceLimit.Value();
    m_spaceUsed = 0;
    if (m_spaceLimit != 0) {
        CDBFileUsage usage;
        usage.Open(OfUser(m_userId));
        if (!usage.IsEOF())
            m_spaceUsed = usage.m_SumOfSize.Value();
    }

    PostToMainWindow(WM_CONNECTION_USER, name);
    {
        std::lock_guard g(CSessionRegistry::Instance().Lock());
        m_clientAddress = m_hostName.empty() ? m_peerAddress : m_hostName;
    }
    WriteLog(m_userId, m_clientAddress, LogLOGIN, 0);
    {
        // Later entries of a named user carry no address.
        std::lock_guard g(CSessionRegistry::Instance().Lock());
        m_clientAddress.clear();
    }
    // A legacy plain-text password, or a hash made with older parameters, is stored as a hash of
    // today's form from now on, so that plain values and weaker hashes fade out.
    if (PasswordNeedsRehash(user.m_Password.Value())) {
        const std::string hash = HashPassword(password);
        if (!hash.empty()) {
            user.Edit();
            user.m_Password = hash;
            user.Update();
        }
    }
    EnterAccount(user);
}
