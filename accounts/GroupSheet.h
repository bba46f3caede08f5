#pragma once
// The "Group Settings" sheet as the logic sees it. The SITE page is filled only when the
// operator opens it; a sheet whose SITE page was never opened hands over no selection.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct SiteEntry {
    std::int32_t id = 0;
    std::string name;
    std::string help;
};

struct SitePage {
    std::vector<SiteEntry> entries;     // in the list's order (by name)
    std::vector<std::int32_t> granted;  // IDs selected when the page opens
};

struct GroupSheetValues {
    std::string name;
    std::string comment;
};

struct GroupSheetResult {
    GroupSheetValues values;
    std::optional<std::vector<std::int32_t>> site;  // selected command IDs, when the page was opened
};

class IGroupSheet {
public:
    virtual ~IGroupSheet() = default;
    // openSitePage: what the SITE page shows; the sheet calls it when the page is first opened.
    virtual std::optional<GroupSheetResult> Show(const GroupSheetValues& values,
                                                 const std::function<SitePage()>& openSitePage) = 0;
};
