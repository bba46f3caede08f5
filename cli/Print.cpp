/*
 * Writes text to standard output by its length and flushes immediately.
 */
#include "cli/Commands.h"

#include <cstdio>

void Print(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}
