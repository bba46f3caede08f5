#pragma once
// "Security Settings": nine three-state boxes, all grey at first; a grey box leaves its bit.

#include "tree/FileListChoices.h"

#include <QDialog>

#include <array>

class QCheckBox;

class CSecurityDialog : public QDialog {
public:
    explicit CSecurityDialog(QWidget* parent = nullptr);
    // The boxes as they stand.
    SecurityChange Change() const;
    // In the order of SecurityChange.
    QCheckBox* Box(int index) const { return m_boxes.at(static_cast<std::size_t>(index)); }

private:
    std::array<QCheckBox*, 9> m_boxes{};
};
