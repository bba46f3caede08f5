#pragma once
// The text header and footer of the domain a directory record belongs to, for its index files.

#include <cstdint>
#include <string>

struct DomainTexts {
    std::string header;
    std::string footer;
};

// Empty texts when the directory or its domain record is missing.
DomainTexts GetDomainTexts(std::int32_t directoryId);
