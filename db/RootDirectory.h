#pragma once
// A user's root directory: a Files row with Parent 0, no name and the title "Root Directory".

#include <cstdint>

// Inserts the root of `userId` and returns its ID. The user has read, write and execute;
// others get read and execute when `otherAccess` is set, never write; the group gets nothing.
std::int32_t CreateRootDirectory(std::int32_t domainId, std::int32_t groupId, std::int32_t userId, bool otherAccess);
