#pragma once
// One node of the directory tree: what it stands for, whether its children have been read,
// and how many child nodes it holds. The node owns its child nodes, so deleting a node frees
// everything below it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum class NodeKind : std::int32_t { Domain = 0, Group = 1, User = 2, Directory = 3, Link = 4 };

struct CDirTreeNode {
    NodeKind kind = NodeKind::Domain;
    // Home.ID, Groups.ID, Users.ID, or Files.ID of the directory or of the link row itself.
    std::int32_t id = 0;
    // Names the node in drag and clipboard records; unique in its tree, never 0.
    std::uint32_t handle = 0;
    bool loaded = false;
    // Child nodes inserted under this node; kept equal to children.size().
    std::int32_t childCount = 0;
    std::string label;
    bool expanded = false;  // shows its expanded image
    CDirTreeNode* parent = nullptr;
    int row = 0;  // its place among its parent's children, kept by whoever changes them
    std::vector<std::unique_ptr<CDirTreeNode>> children;
    // The root-level domain node above it (itself for a domain node); null for the tree's root.
    const CDirTreeNode* DomainNode() const;
};

// The image strip's positions: the collapsed image, and the expanded one just before it.
int CollapsedImage(NodeKind kind);
inline int ExpandedImage(NodeKind kind)
{
    return CollapsedImage(kind) - 1;
}
