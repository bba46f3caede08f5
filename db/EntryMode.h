#pragma once
// The nine permission bits of a Files row, written the way listings show them ("rw-r--r--").

#include "db/TableRecords.h"

#include <string_view>

// Sets all nine bits from a nine-character mode; any character but '-' sets its bit.
void SetEntryMode(CDBFile& row, std::string_view mode);
