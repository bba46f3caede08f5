/*
 * Reduces a virtual path to a count of directory levels to keep and the names to walk after them,
 * working on the text alone. One splitter serves both the check for dots and the normalising.
 */
#include "ftp/PathNormal.h"

#include <vector>

namespace {

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

template <class Visit>
void EachComponent(std::string_view path, Visit visit)
{
    std::size_t at = 0;
    while (at < path.size()) {
        std::size_t end = at;
        while (end < path.size() && !IsSeparator(path[end]))
            ++end;
        // Leading, doubled and trailing separators yield no component.
        if (end > at)
            visit(path.substr(at, end - at));
        at = end + 1;
    }
}

}  // namespace

bool HasDotComponents(std::string_view path)
{
    bool dots = false;
    EachComponent(path, [&](std::string_view c) { dots = dots || c == "." || c == ".."; });
    return dots;
}

NormalPath NormalisePath(std::string_view path, std::size_t depth)
{
    NormalPath out;
    out.depth = !path.empty() && IsSeparator(path[0]) ? 0 : depth;
    std::vector<std::string_view> names;
    EachComponent(path, [&](std::string_view c) {
        if (c == ".")
            return;
        // A ".." first cancels a name from this path, then a kept level: depth 2 with "x/../../b"
        // gives depth 1 and rest "b".
        if (c == "..") {
            if (!names.empty())
                names.pop_back();
            else if (out.depth > 0)
                --out.depth;
            return;
        }
        names.push_back(c);
    });
    for (std::string_view name : names) {
        if (!out.rest.empty())
            out.rest += '/';
        out.rest.append(name);
    }
    return out;
}
