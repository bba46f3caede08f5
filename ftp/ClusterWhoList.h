#pragma once
// The lines SITE WHO prints in a cluster: every instance's sessions, with the instance's name.

#include "db/ClusterTable.h"

#include <string>
#include <vector>

// Each line ends in CRLF; the last is the closing "200 End of user list." line.
std::vector<std::string> ClusterWhoListing(const std::vector<ClusterSession>& rows);
