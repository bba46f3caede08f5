#include "ftp/FeatureTable.h"

#include "ftp/MachineFacts.h"

#include <cstring>

const FeatureRow kFeatureRows[] = {
    {"AUTH TLS", nullptr, true}, {"EPRT"},        {"EPSV"}, {"MDTM"}, {"MFMT"}, {"MLST"}, {"PBSZ", nullptr, true},
    {"PROT", nullptr, true},     {"REST STREAM"}, {"SIZE"}, {"TVFS"}, {"UTF8"},
};
const std::size_t kFeatureRowCount = sizeof kFeatureRows / sizeof kFeatureRows[0];

std::string FeatureReply(unsigned facts, bool tls)
{
    std::string out = "211-Extensions supported:\r\n";
    for (const FeatureRow& row : kFeatureRows) {
        if ((row.shown && !row.shown()) || (row.needsTls && !tls))
            continue;
        out += ' ';
        out += row.line;
        if (std::strcmp(row.line, "MLST") == 0)
            out += ' ' + FactListing(facts);
        out += "\r\n";
    }
    return out + "211 End\r\n";
}
