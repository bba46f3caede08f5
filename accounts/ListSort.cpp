#include "accounts/ListSort.h"

#include <cctype>
