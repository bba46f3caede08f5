#pragma once
// Local time conversions for the many dates sessions read and write. The C library's
// localtime_r and mktime take one process-wide lock each call, and mktime also checks the zone
// file on disk: with a hundred sessions converting dates of every row they read, that lock was
// where they queued. Here each thread keeps the zone offsets of the hours it met, and the C
// library is asked only for a new hour, or for one in which the offset changes.

#include <cstdint>
#include <ctime>
#include <string>

// The local calendar time of `when` (as localtime_r).
std::tm LocalTime(std::int64_t when);

// The time whose local calendar time is that (as mktime with tm_isdst -1); month 1-12.
std::int64_t FromLocalTime(int year, int month, int day, int hour, int minute, int second);

// The proleptic Gregorian date `days` after 1970-01-01 (negative: before it); month 1-12.
void CivilFromDays(std::int64_t days, std::int64_t& year, unsigned& month, unsigned& day);

// `when` in local time as strftime writes it with `format`; empty when it writes nothing.
std::string FormatLocalTime(const char* format, std::int64_t when);
