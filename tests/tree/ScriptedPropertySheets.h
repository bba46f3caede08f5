#pragma once
// Property sheets answered by a script: each showing runs the next step on the values shown
// (an edit, then OK) or cancels when the script has run out. Keeps what every showing showed.
#include "tree/PropertySheets.h"

#include <deque>
#include <functional>
#include <optional>
#include <vector>

class CScriptedPropertySheets : public IPropertySheets {
public:
    using EntryStep = std::function<void(EntrySheetValues&)>;
    using DomainStep = std::function<void(DomainSheetValues&)>;

    std::optional<EntrySheetValues> ShowEntrySheet(const EntrySheetValues& values) override
    {
        return Next(values, entrySteps, entryShown);
    }
    std::optional<DomainSheetValues> ShowDomainSheet(const DomainSheetValues& values) override
    {
        return Next(values, domainSteps, domainShown);
    }

    std::deque<EntryStep> entrySteps;
    std::deque<DomainStep> domainSteps;
    std::vector<EntrySheetValues> entryShown;
    std::vector<DomainSheetValues> domainShown;

private:
    template <class V, class Step>
    static std::optional<V> Next(const V& values, std::deque<Step>& steps, std::vector<V>& shown)
    {
        shown.push_back(values);
        if (steps.empty())
            return std::nullopt;
        V edited = values;
        steps.front()(edited);
        steps.pop_front();
        return edited;
    }
};
