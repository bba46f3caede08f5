/*
 * Takes a snapshot of the connected sessions and, separately, formats such rows as a multi-line
 * FTP reply. The formatting needs no lock, because the rows hold their own copies of the data.
 */
#include "ftp/WhoList.h"

#include "ftp/FtpSession.h"
#include "ftp/SessionRegistry.h"

#include <cstdio>

std::vector<WhoRow> CurrentSessions()
{
    std::vector<WhoRow> rows;
    // Only copying happens in the visitor, which keeps the registry's lock short.
    CSessionRegistry::Instance().ForEach([&](const CFtpSession& s) {
        WhoRow row;
        row.id = s.ConnectionId();
        row.address = s.ClientAddress();
        row.anonymous = s.IsAnonymous();
        row.secured = s.IsSecured();
        // Just one of the two strings is filled, and WhoListing picks its format by the same flag.
        if (row.anonymous)
            row.anonymousPassword = s.AnonymousPassword();
        else
            row.login = s.UserNameShown();
        rows.push_back(std::move(row));
    });
    return rows;
}

std::vector<std::string> WhoListing(const std::vector<WhoRow>& rows)
{
    // "200-" opens the reply and "200 " closes it; the lines between start with blanks, so a
    // client cannot take one for the end.
    std::vector<std::string> lines{
        "200-Users currently connected:\r\n",
        "    ID    IP                   User Login\r\n",
        "    ----- -------------------- --------------------\r\n",
    };
    for (const WhoRow& r : rows) {
        char line[512];
        // A secured control connection says so at the end of its line.
        const char* secured = r.secured ? " TLS" : "";
        // Widths are minimums: id 42 is padded to five places, while a longer address pushes the
        // rest right instead of being cut.
        if (r.anonymous)
            std::snprintf(line, sizeof line, "    %5d %-20s Anonymous (%s)%s\r\n", r.id, r.address.c_str(),
                          r.anonymousPassword.c_str(), secured);
        else
            std::snprintf(line, sizeof line, "    %5d %-20s %-20s%s\r\n", r.id, r.address.c_str(), r.login.c_str(),
                          secured);
        lines.emplace_back(line);
    }
    lines.emplace_back("    ----- --------------- --------------------\r\n");
    // With no rows, the header and footer still appear, with a count of 0.
    lines.emplace_back("200 End of user list.  " + std::to_string(rows.size()) + " users connected.\r\n");
    return lines;
}
