#pragma once
// The file list's choices as dialogs: the user and group choosers and "Security Settings".

#include "tree/FileListChoices.h"

class QWidget;

class CQtFileListChoices : public IFileListChoices {
public:
    explicit CQtFileListChoices(QWidget* parent = nullptr) : m_parent(parent) {}
    std::int32_t ChooseUser(std::int32_t domainId) override;
    std::int32_t ChooseGroup(std::int32_t domainId) override;
    std::optional<SecurityChange> ChooseSecurity() override;

private:
    QWidget* m_parent;
};
