#pragma once
// Logins and group names as stored and looked up: lower case, cut at the first character
// that is not a to z, 0 to 9 or "_".

#include <string>

std::string NormaliseName(const std::string& typed);
