#pragma once
// The program's name and version as the windows show them.

inline constexpr const char* kProgramName = "Borvane";
inline constexpr const char* kProgramVersion = "4.00";
