#pragma once
// HELP's texts: the command overview, the SITE overview and one syntax line per topic.

#include <cstddef>
#include <string_view>

struct HelpTopic {
    std::string_view topic;
    std::string_view text;
};

extern const HelpTopic kHelpTopics[];
extern const std::size_t kHelpTopicCount;
extern const std::string_view kHelpCommandLines[];
extern const std::size_t kHelpCommandLineCount;
extern const std::string_view kHelpSiteText;

// The syntax line of an upper-cased topic, or empty.
std::string_view FindHelpTopic(std::string_view topic);
