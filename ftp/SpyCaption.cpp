#include "ftp/SpyCaption.h"

#include "db/TableRecords.h"
#include "ftp/FtpSession.h"
#include "ftp/SessionRegistry.h"

#include <optional>

namespace {

struct Seen {
    int domainId = 0;
    std::string user;
    std::string client;
    bool secured = false;
};

// Copies what the caption needs while the registry holds the session still.
std::optional<Seen> FindSession(Handle thread)
{
    std::optional<Seen> seen;
    CSessionRegistry::Instance().ForEach([&](const CFtpSession& s) {
        if (seen || s.ThreadId() != thread)
            return;
        seen =
            Seen{s.DomainId(), s.UserNameShown(), s.HostName().empty() ? s.PeerAddress() : s.HostName(), s.IsSecured()};
    });
    return seen;
}

}  // namespace

std::string SpyCaption(Handle thread)
{
    std::optional<Seen> seen = FindSession(thread);
    if (!seen)
        return {};
    // The database is read after the registry lock is given back: no lock is held under another.
    CDBHome home;
    std::string domain = home.OpenById(seen->domainId) ? home.m_Name.Value() : std::string();
    home.Close();
    return domain + ":" + seen->user + " (" + seen->client + ")" + (seen->secured ? " [TLS]" : "");
}
