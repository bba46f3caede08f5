#pragma once
// What the directory tree puts into a drag and onto the clipboard. Both name a node of the
// running tree by its handle, not an entry: they mean nothing outside the program.

#include "tree/DirTreeNode.h"

#include <QByteArray>

#include <cstdint>
#include <optional>

// The private formats, as MIME types on this platform.
inline constexpr char kTreeDragFormat[] = "application/x-Borvane";
inline constexpr char kTreeClipFormat[] = "application/x-BORVANETreeClip";

// 12 bytes: the dragged node's kind, its id, its handle.
struct TreeDragRecord {
    NodeKind kind = NodeKind::Directory;
    std::int32_t id = 0;
    std::uint32_t handle = 0;
};

// 8 bytes: 1 after Cut, 0 after Copy; the handle of the node cut or copied.
struct TreeClipRecord {
    bool cut = false;
    std::uint32_t handle = 0;
};

QByteArray EncodeDragRecord(const TreeDragRecord& record);
// Nothing for bytes of another size or an unknown kind.
std::optional<TreeDragRecord> DecodeDragRecord(const QByteArray& bytes);
QByteArray EncodeClipRecord(const TreeClipRecord& record);
std::optional<TreeClipRecord> DecodeClipRecord(const QByteArray& bytes);
