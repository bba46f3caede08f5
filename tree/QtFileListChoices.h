#pragma once
// The file list's choices as dialogs: the user and group choosers and "Security Settings".

#include "tree/FileListChoices.h"

class IOperator;
class QWidget;

class CQtFileListChoices : public IFileListChoices {
public:
    explicit CQtFileListChoices(IOperator& op, QWidget* parent = nullptr) : m_op(op), m_parent(parent) {}
    std::int32_t ChooseUser(std::int32_t domainId) override;
    std::int32_t ChooseGroup(std::int32_t domainId) override;
    std::optional<SecurityChange> ChooseSecurity() override;

private:
    IOperator& m_op;
    QWidget* m_parent;
};
