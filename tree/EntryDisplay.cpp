/*
 * Sorts an entry into one of four types by its name, link and directory flag, and turns type, size
 * and time into display text.
 */
#include "tree/EntryDisplay.h"

#include "platform/LocalTime.h"

#include <cstdio>
#include <ctime>

EntryType EntryTypeOf(const std::string& name, std::int32_t link, bool directory)
{
    if (name.empty())
        return EntryType::RootDirectory;
    if (link != 0)
        return EntryType::Link;
    return directory ? EntryType::Directory : EntryType::File;
}

const char* EntryTypeText(EntryType type)
{
    switch (type) {
    case EntryType::File: return "File";
    case EntryType::Directory: return "Directory";
    case EntryType::Link: return "Link";
    case EntryType::RootDirectory: return "Root Directory";
    }
    return "";
}

std::string FormatEntrySize(EntryType type, std::int64_t size)
{
    if (type != EntryType::File)
        return "n/a";
    // 64-bit: files beyond 2 GiB are common.
    char text[32];
    // The cast matches %lld on platforms where a 64-bit integer is a plain long. The longest value
    // takes 20 characters, sign included, so the buffer cannot cut it short.
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(size));
    return text;
}

std::string FormatEntryDate(std::int64_t when)
{
    return FormatLocalTime("%A, %B %d, %Y %X", when);
}
