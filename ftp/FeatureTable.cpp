#include "ftp/FeatureTable.h"

#include "ftp/MachineFacts.h"

#include <cstring>

const FeatureRow kFeatureRows[] = {
    {"EPRT"},
    {"EPSV"},
    {"MDTM"},
    {"MFMT"},
    {"MLST"},
    {"REST STREAM"},
    {"SIZE"},
    {"TVFS"},
    {"UTF8"},
};
const std::size_t kFeatureRowCount = sizeof kFeatureRows / sizeof kFeatureRows[0];

std::string FeatureReply(unsigned facts)
{
    std::string out = "211-Extensions supported:\r\n";
    for (const FeatureRow& row : kFeatureRows) {
        if (row.shown && !row.shown())
            continue;
        out += ' ';
        out += row.line;
        if (std::strcmp(row.line, "MLST") == 0)
            out += ' ' + FactListing(facts);
        out += "\r\n";
    }
    return out + "211 End\r\n";
}
