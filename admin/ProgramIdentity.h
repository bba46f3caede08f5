#pragma once
// The program's name and version as the windows show them.

inline constexpr const char* kProgramName = "Borvane";
inline constexpr const char* kProgramVersion = "4.00";
// The single-instance lock and socket beside the settings: Prevent2ndInst_BORVANE.lock / .sock.
inline constexpr const char* kInstanceName = "Prevent2ndInst_BORVANE";
