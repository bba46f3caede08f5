#pragma once
// Who owns the records a refresh adds. The rules are pure; resolving the domain's "system"
// user and group reads (and may create) records.

#include <cstdint>

enum class NewOwnership { System, DirectoryOwner };

struct OwnerPlan {
    enum class Rule {
        System,   // the domain's "system" user and group
        Scanned,  // each scanned directory's own owner and group (owner = group = 0)
        Fixed,    // the given owner and group, for everything below
    } rule = Rule::Scanned;
    std::int32_t owner = 0;
    std::int32_t group = 0;
    bool operator==(const OwnerPlan&) const = default;
};

// By hand: "System" chosen, or a root directory (Parent 0), gives the system user.
OwnerPlan ManualOwnerPlan(NewOwnership choice, std::int32_t parent);

// Automatically: with "RefNewOwner" 1 and an owned directory, its owner and group throughout.
OwnerPlan AutoOwnerPlan(int refNewOwner, std::int32_t userId, std::int32_t groupId);

struct OwnerGroup {
    std::int32_t owner = 0;
    std::int32_t group = 0;
};

// The owner and group parameters of a run in `domain` (window thread: the system user lookup
// uses the shared user record).
OwnerGroup ResolveOwner(const OwnerPlan& plan, std::int32_t domain);
