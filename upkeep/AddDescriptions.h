#pragma once
// Gathers titles and descriptions of a directory's entries from the files lying next to them:
// descript.ion for titles, "<base>.txt" or "<base>.doc" for descriptions.

#include <cstdint>

struct DescriptionOptions {
    bool updateOnlyBlank = true;
    bool includeSubdirectories = false;
    bool useTxt = false;
    bool useDoc = false;
    bool useDescriptIon = false;
    bool firstLineAsTitle = false;

    bool AnySource() const { return useTxt || useDoc || useDescriptIon || firstLineAsTitle; }
};

// Runs on directory record `directoryId` (and its subdirectory records when asked). Files that
// cannot be opened are skipped; a missing directory record, or one with no Path, does nothing.
// Database errors propagate.
void AddDescriptions(std::int32_t directoryId, const DescriptionOptions& options);
