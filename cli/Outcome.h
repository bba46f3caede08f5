#pragma once
// How a command of the shell ends: done (0), refused with the refusal's text (1), or not
// understood (2). Refusals and usage errors travel as exceptions up to main.

#include <stdexcept>
#include <string>

enum ExitStatus { kExitDone = 0, kExitRefused = 1, kExitUsage = 2 };

// The command was understood and refused; the text goes to standard error.
class CRefusal : public std::runtime_error {
public:
    explicit CRefusal(const std::string& text) : std::runtime_error(text) {}
};

// The command line is not one the shell knows; the text and a pointer to --help go to stderr.
class CUsageError : public std::runtime_error {
public:
    explicit CUsageError(const std::string& text) : std::runtime_error(text) {}
};
