#include "db/StorableText.h"

#include "db/Database.h"

bool IsValidUtf8(std::string_view text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t length;
        unsigned char low = 0x80, high = 0xbf;  // the range of the second byte
        if (c >= 0xc2 && c <= 0xdf) {
            length = 2;
        } else if (c >= 0xe0 && c <= 0xef) {
            length = 3;
            if (c == 0xe0)
                low = 0xa0;  // overlong below U+0800
            else if (c == 0xed)
                high = 0x9f;  // surrogates
        } else if (c >= 0xf0 && c <= 0xf4) {
            length = 4;
            if (c == 0xf0)
                low = 0x90;  // overlong below U+10000
            else if (c == 0xf4)
                high = 0x8f;  // past U+10FFFF
        } else {
            return false;  // a continuation byte first, an overlong lead, or 0xf5 and up
        }
        if (n - i < length || p[i + 1] < low || p[i + 1] > high)
            return false;
        for (std::size_t k = 2; k < length; ++k)
            if ((p[i + k] & 0xc0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

bool DatabaseCanStore(std::string_view text)
{
    // Plain ASCII fits every engine: no need to ask which one this is.
    bool ascii = true;
    for (unsigned char c : text)
        ascii = ascii && c != 0 && c < 0x80;
    if (ascii || Database().engine() != Engine::PostgreSQL)
        return true;
    return text.find('\0') == std::string_view::npos && IsValidUtf8(text);
}
