#include "tree/TreeTransferRecords.h"

#include <cstring>

namespace {

void Put(QByteArray& bytes, std::uint32_t value)
{
    char raw[4];
    std::memcpy(raw, &value, 4);
    bytes.append(raw, 4);
}

std::uint32_t Get(const QByteArray& bytes, int at)
{
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.constData() + at, 4);
    return value;
}

}  // namespace

QByteArray EncodeDragRecord(const TreeDragRecord& record)
{
    QByteArray bytes;
    Put(bytes, static_cast<std::uint32_t>(record.kind));
    Put(bytes, static_cast<std::uint32_t>(record.id));
    Put(bytes, record.handle);
    return bytes;
}

std::optional<TreeDragRecord> DecodeDragRecord(const QByteArray& bytes)
{
    if (bytes.size() != 12)
        return std::nullopt;
    const std::uint32_t kind = Get(bytes, 0);
    if (kind > static_cast<std::uint32_t>(NodeKind::Link))
        return std::nullopt;
    return TreeDragRecord{static_cast<NodeKind>(kind), static_cast<std::int32_t>(Get(bytes, 4)), Get(bytes, 8)};
}

QByteArray EncodeClipRecord(const TreeClipRecord& record)
{
    QByteArray bytes;
    Put(bytes, record.cut ? 1u : 0u);
    Put(bytes, record.handle);
    return bytes;
}

std::optional<TreeClipRecord> DecodeClipRecord(const QByteArray& bytes)
{
    if (bytes.size() != 8)
        return std::nullopt;
    return TreeClipRecord{Get(bytes, 0) != 0, Get(bytes, 4)};
}
