#pragma once
// FEAT's reply: one row a feature line, in the order the reply lists them. A row whose `shown`
// is set appears only while that test says so, one that needs TLS only while TLS is configured
// (all rows need the "Extensions" setting on).

#include <cstddef>
#include <string>
#include <vector>

struct FeatureRow {
    const char* line;           // after the leading blank; "MLST" takes the fact list
    bool (*shown)() = nullptr;  // none: always, with the extensions
    bool needsTls = false;
};

extern const FeatureRow kFeatureRows[];
extern const std::size_t kFeatureRowCount;

// The whole multi-line 211 reply; `facts` is the session's MLST selection, `tls` whether the
// server offers TLS.
std::string FeatureReply(unsigned facts, bool tls = false);
