#pragma once
// The deletion questions as modal dialogs on the window thread.

#include "tree/DeletionPrompts.h"

class QWidget;

class CQtDeletionPrompts : public IDeletionPrompts {
public:
    explicit CQtDeletionPrompts(QWidget* parent = nullptr) : m_parent(parent) {}
    DeletionConfirmation ConfirmDeletion(const std::string& firstLine) override;
    bool ConfirmLinksInUse(const std::vector<LinkInUse>& links) override;

private:
    QWidget* m_parent;
};
