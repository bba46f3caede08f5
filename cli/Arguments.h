#pragma once
// A command line as the shell reads it: words, and options of the form --name, --name VALUE
// or --name=VALUE. Each command says which options it takes; anything else is a usage error.

#include <map>
#include <optional>
#include <string>
#include <vector>

struct OptionDef {
    const char* name;  // without the leading "--"
    bool takesValue = false;
    bool repeatable = false;
};

class CArguments {
public:
    CArguments(std::vector<std::string> words) : m_words(std::move(words)) {}

    // The next word that is not an option, taken off the front; nothing at the end.
    std::optional<std::string> Next();
    bool HelpAsked() const;
    // Reads the options that are left against `defs`, and the words between them.
    // Throws CUsageError on an unknown option or a missing value.
    void Parse(const std::vector<OptionDef>& defs);

    // After Parse.
    const std::vector<std::string>& Words() const { return m_positional; }
    bool Has(const std::string& name) const { return m_values.count(name) != 0; }
    std::optional<std::string> Value(const std::string& name) const;
    std::vector<std::string> Values(const std::string& name) const;
    // Options in the order they were given, with their values.
    const std::vector<std::pair<std::string, std::string>>& Given() const { return m_given; }

    // The words must be exactly `count`; otherwise a usage error naming `usage`.
    void ExpectWords(std::size_t count, const std::string& usage) const;
    // A value that must be given.
    std::string Required(const std::string& name) const;

private:
    std::vector<std::string> m_words;
    std::size_t m_next = 0;
    std::vector<std::string> m_positional;
    std::multimap<std::string, std::string> m_values;
    std::vector<std::pair<std::string, std::string>> m_given;
};
