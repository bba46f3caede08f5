/*
 * Renders rows of cells either as a JSON array of objects or as text columns under a heading. The
 * JSON form passes keys and text cells through JsonString, which relies on Utf8Length to tell
 * whole characters from stray bytes. The text form needs two passes, one to measure the columns
 * and one to write the lines.
 */
#include "cli/Table.h"

#include "platform/Text.h"

#include <algorithm>
#include <cstdio>

namespace {

// Length of the UTF-8 sequence starting at s[i] when it is a valid one, else 0.
std::size_t Utf8Length(const std::string& s, std::size_t i)
{
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The top bits of the first byte give the length: 0xC3 starts a sequence of 2, while 0x80, a
    // continuation byte, gives 0.
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    // A sequence cut off by the end of the text counts as invalid, which also keeps the loop below
    // within the string.
    if (n == 0 || i + n > s.size())
        return 0;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
            return 0;
    return n;
}

}  // namespace

std::string JsonString(const std::string& text)
{
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const std::size_t n = Utf8Length(text, i);
        // Only the one bad byte is replaced, and the scan resumes at the next, so valid text after
        // it is kept.
        if (n == 0) {
            out += "\\ufffd";
            ++i;
            continue;
        }
        if (n == 1) {
            if (c == '"' || c == '\\') {
                out += '\\';
                out += static_cast<char>(c);
            } else if (c < 0x20 || c == 0x7F) {
                char esc[8];
                std::snprintf(esc, sizeof esc, "\\u%04x", c);
                out += esc;
            } else {
                out += static_cast<char>(c);
            }
        } else {
            out.append(text, i, n);
        }
        i += n;
    }
    return out + "\"";
}

std::string CTable::Render(bool json) const
{
    std::string out;
    if (json) {
        out = "[";
        for (std::size_t r = 0; r < m_rows.size(); ++r) {
            out += r ? ",\n {" : "{";
            for (std::size_t c = 0; c < m_columns.size(); ++c) {
                // Each row must hold exactly one cell per column: here the row is indexed by
                // column, and in the text form widths is indexed by cell.
                const Cell& cell = m_rows[r][c];
                out += (c ? ", " : "") + JsonString(m_columns[c]) + ": " +
                       (cell.number ? cell.text : JsonString(cell.text));
            }
            out += "}";
        }
        return out + "]\n";
    }
    std::vector<std::size_t> widths;
    // Widths start from the headings, so a column is never narrower than its name, even with no
    // rows.
    for (const std::string& c : m_columns)
        widths.push_back(Utf8Characters(c));
    for (const auto& row : m_rows)
        for (std::size_t c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], Utf8Characters(row[c].text));
    auto line = [&](const std::vector<std::string>& texts) {
        std::string l;
        for (std::size_t c = 0; c < texts.size(); ++c) {
            l += texts[c];
            // Pads to the column width plus two: in a column 6 wide, "abc" gets 5 spaces. The
            // subtraction cannot go below zero, as widths holds the largest count of each column.
            // The last cell gets no trailing spaces.
            if (c + 1 < texts.size())
                l += std::string(widths[c] - Utf8Characters(texts[c]) + 2, ' ');
        }
        return l + "\n";
    };
    out += line(m_columns);
    for (const auto& row : m_rows) {
        std::vector<std::string> texts;
        for (const Cell& cell : row)
            texts.push_back(cell.text);
        out += line(texts);
    }
    return out;
}
