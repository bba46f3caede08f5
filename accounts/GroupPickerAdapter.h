#pragma once
// A stand-in for the "Select Group" chooser until the directory window's own is wired in:
// the operator picks among the domain's group names.

#include <cstdint>

// The chosen group's ID, 0 when declined.
std::int32_t PickGroupByName(std::int32_t domainId);
