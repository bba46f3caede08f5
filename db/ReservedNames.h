#pragma once
// The names every domain keeps for itself: the guest's login, and the system user and group
// that own what nobody else does. They are compared exactly, as stored.

#include <string_view>

inline constexpr const char* kAnonymousLogin = "anonymous";
inline constexpr const char* kSystemLogin = "system";
inline constexpr const char* kSystemGroup = "system";

// The guest or the system user: neither may be deleted.
inline bool IsReservedLogin(std::string_view login)
{
    return login == kAnonymousLogin || login == kSystemLogin;
}
