#include "ftp/ClusterWhoList.h"

#include <cstdio>

std::vector<std::string> ClusterWhoListing(const std::vector<ClusterSession>& rows)
{
    std::vector<std::string> lines{
        "200-Users currently connected:\r\n",
        "    ID    IP                   User Login           Instance\r\n",
        "    ----- -------------------- -------------------- --------------------\r\n",
    };
    for (const ClusterSession& s : rows) {
        char line[768];
        std::snprintf(line, sizeof line, "    %5d %-20s %-20s %s\r\n", s.connectionId, s.address.c_str(),
                      s.login.c_str(), s.instance.c_str());
        lines.emplace_back(line);
    }
    lines.emplace_back("    ----- --------------- -------------------- --------------------\r\n");
    lines.emplace_back("200 End of user list.  " + std::to_string(rows.size()) + " users connected.\r\n");
    return lines;
}
