#pragma once
// HELP's texts: the command overview, the SITE overview and one syntax line per topic.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct HelpTopic {
    std::string_view topic;
    std::string_view text;
    bool extension = false;  // a topic only while the "Extensions" setting is on
};

extern const HelpTopic kHelpTopics[];
extern const std::size_t kHelpTopicCount;
extern const std::string_view kHelpSiteText;

// The syntax line of an upper-cased topic, or empty.
std::string_view FindHelpTopic(std::string_view topic, bool extensions = false);

// HELP's grid of verbs: every verb of the command table once, in its order, eight a line, with a
// "*" after those whose first entry is not implemented. Each line ends in "\r\n". The security
// commands are there only with `tls` (the server offers TLS).
std::vector<std::string> HelpCommandLines(bool extensions, bool tls = false);
