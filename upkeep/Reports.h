#pragma once
// The four text reports written from the database: users, files, the directory tree and the
// activity log. An ID of 0 means "not restricted to that kind of node"; at most one of a
// report's IDs is not 0. Each returns false, having written nothing, when the file cannot be
// created. Database errors propagate.

#include <cstdint>
#include <ctime>
#include <string>

struct FileReportScope {
    std::int32_t domain = 0, user = 0, directory = 0;
    bool summariesOnly = false;
};

struct TreeReportScope {
    std::int32_t domain = 0, group = 0, user = 0, directory = 0;
};

struct LogReportScope {
    std::int32_t domain = 0, group = 0, user = 0;  // a group does not restrict the log
};

// `today` is the date the title block shows.
bool WriteUserReport(const std::string& path, std::int32_t domain, std::int64_t today = std::time(nullptr));
bool WriteFileReport(const std::string& path, const FileReportScope& scope, std::int64_t today = std::time(nullptr));
bool WriteTreeReport(const std::string& path, const TreeReportScope& scope, std::int64_t today = std::time(nullptr));
bool WriteLogReport(const std::string& path, const LogReportScope& scope, std::int64_t today = std::time(nullptr));
