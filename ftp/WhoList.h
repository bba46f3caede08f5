#pragma once
// Who is connected, and the lines SITE WHO prints about them. The administration's shell
// prints the same lines from the same rows.

#include <string>
#include <vector>

struct WhoRow {
    int id = 0;
    std::string address;
    bool anonymous = false;
    std::string login;              // as the session shows it
    std::string anonymousPassword;  // what an anonymous user gave as password
    bool secured = false;           // the control connection is secured by TLS
};

// Every live session, newest first, read under the registry's lock.
std::vector<WhoRow> CurrentSessions();

// The reply's lines, each ending in CRLF; the last is the closing "200 End of user list." line.
std::vector<std::string> WhoListing(const std::vector<WhoRow>& rows);
