#pragma once
// The control connection's command table: verbs matched top to bottom, exact or by
// prefix, ignoring the case of ASCII letters.

#include <cstddef>
#include <string>
#include <string_view>

class CFtpSession;

enum class MatchKind { Exact, Prefix };

struct CommandEntry {
    std::string_view verb;
    MatchKind match;
    // The handler gets the text after "VERB " (prefix entries) or nothing; none = not implemented.
    void (CFtpSession::*handler)(const std::string& argument);
    bool needsLogin;
    // Answered only while the "Extensions" setting is on; otherwise the entry is not there.
    bool extension = false;
    // Known only while TLS is configured; otherwise answered as an unknown command.
    bool needsTls = false;
};

extern const CommandEntry kCommandTable[];
extern const std::size_t kCommandCount;

// The first entry the line matches, or null. For a prefix entry, `argument` gets the
// rest of the line after the blank, unchanged. Extension entries count only when `extensions`.
const CommandEntry* MatchCommand(std::string_view line, std::string& argument, bool extensions = false);

// The entry a bare verb finds first (as HELP shows it), or null.
const CommandEntry* FirstEntryOf(std::string_view verb, bool extensions);
