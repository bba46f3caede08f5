/*
 * Splits a command line into positional words and named options. Next first takes the leading
 * command words off the front, and Parse then reads what is left against the command's option
 * list. Parse fills the lookup map and the ordered list together, and the query methods read
 * those, so they are of use only after it has run.
 */
#include "cli/Arguments.h"

#include "cli/Outcome.h"

#include <algorithm>

// Stops at an option without consuming it, so Parse still sees it.
std::optional<std::string> CArguments::Next()
{
    if (m_next >= m_words.size() || m_words[m_next].rfind("--", 0) == 0)
        return std::nullopt;
    return m_words[m_next++];
}

bool CArguments::HelpAsked() const
{
    return std::any_of(m_words.begin() + static_cast<std::ptrdiff_t>(m_next), m_words.end(),
                       [](const std::string& w) { return w == "--help" || w == "-h"; });
}

void CArguments::Parse(const std::vector<OptionDef>& defs)
{
    bool optionsEnded = false;
    for (std::size_t i = m_next; i < m_words.size(); ++i) {
        const std::string& word = m_words[i];
        // A single dash, as in "-x", counts as a word. After a bare "--" everything does.
        if (optionsEnded || word.rfind("--", 0) != 0) {
            m_positional.push_back(word);
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        std::string name = word.substr(2);
        std::optional<std::string> inlineValue;
        // Cuts at the first = only: --site=MSG=on gives the name "site" and the value "MSG=on".
        if (const std::size_t eq = name.find('='); eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name.erase(eq);
        }
        const auto def = std::find_if(defs.begin(), defs.end(), [&](const OptionDef& s) { return name == s.name; });
        if (def == defs.end())
            throw CUsageError("unknown option --" + name);
        std::string value;
        // The following word is taken whatever it looks like, so --motd --json sets motd to
        // "--json".
        if (def->takesValue) {
            if (inlineValue)
                value = *inlineValue;
            else if (i + 1 < m_words.size())
                value = m_words[++i];
            else
                throw CUsageError("--" + name + " needs a value");
        } else if (inlineValue) {
            throw CUsageError("--" + name + " takes no value");
        }
        if (!def->repeatable && Has(name))
            throw CUsageError("--" + name + " given twice");
        m_values.emplace(name, value);
        m_given.emplace_back(name, value);
    }
}

// For a repeatable option use Values, which returns every value in the order given.
std::optional<std::string> CArguments::Value(const std::string& name) const
{
    const auto it = m_values.find(name);
    if (it == m_values.end())
        return std::nullopt;
    return it->second;
}

std::vector<std::string> CArguments::Values(const std::string& name) const
{
    std::vector<std::string> out;
    for (const auto& [key, value] : m_given)
        if (key == name)
            out.push_back(value);
    return out;
}

void CArguments::ExpectWords(std::size_t count, const std::string& usage) const
{
    if (m_positional.size() != count)
        throw CUsageError("usage: borvane-admin " + usage);
}

std::string CArguments::Required(const std::string& name) const
{
    const std::optional<std::string> v = Value(name);
    if (!v)
        throw CUsageError("--" + name + " is required");
    return *v;
}
