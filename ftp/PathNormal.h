#pragma once
// Dot components of a virtual path, as the extensions read them: "." goes, ".." climbs one
// level, and nothing climbs above the user's root.

#include <cstddef>
#include <string>
#include <string_view>

// Whether a component of the path (between "/" or "\") is "." or "..".
bool HasDotComponents(std::string_view path);

// Where a path leads from a current directory `depth` levels below the root: keep the first
// `depth` levels of the current directory's stack (0 is the root), then walk `rest` (the
// remaining names joined by "/", empty when the path ends there). An absolute path (leading
// "/" or "\") starts from the root.
struct NormalPath {
    std::size_t depth = 0;
    std::string rest;
};
NormalPath NormalisePath(std::string_view path, std::size_t depth);
