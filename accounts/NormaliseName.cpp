#include "accounts/NormaliseName.h"

std::string NormaliseName(const std::string& typed)
{
    std::string out;
    for (char c : typed) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        const bool kept = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!kept)
            break;
        out += c;
    }
    return out;
}
