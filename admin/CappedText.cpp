/*
 * Appends, then trims at most once per call: 10010 characters become 5010.
 */
#include "admin/CappedText.h"

bool AppendCapped(std::string& text, const std::string& piece)
{
    text += piece;
    if (text.size() <= kCappedTextLimit)
        return false;
    text.erase(0, kCappedTextDrop);
    return true;
}
