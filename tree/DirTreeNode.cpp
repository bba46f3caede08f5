/*
 * Finds the domain node above a tree node and gives each node kind its place in the image strip.
 */
#include "tree/DirTreeNode.h"

const CDirTreeNode* CDirTreeNode::DomainNode() const
{
    const CDirTreeNode* node = this;
    // Stops one level below the root.
    while (node->parent && node->parent->parent)
        node = node->parent;
    return node->parent ? node : nullptr;
}

int CollapsedImage(NodeKind kind)
{
    switch (kind) {
    case NodeKind::Domain: return 3;
    case NodeKind::Group: return 5;
    case NodeKind::User: return 9;
    case NodeKind::Directory: return 1;
    case NodeKind::Link: return 11;
    }
    return 1;
}
