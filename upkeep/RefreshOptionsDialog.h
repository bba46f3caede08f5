#pragma once
// "Refresh Directory": the options of a refresh by hand.

#include "upkeep/ManualRefresh.h"
#include "upkeep/RefreshChoicesDialog.h"

class IOperator;

class CRefreshOptionsDialog : public CRefreshChoicesDialog {
    Q_OBJECT
public:
    explicit CRefreshOptionsDialog(const RefreshOptions& options, QWidget* parent = nullptr);
    RefreshOptions Options() const;

private:
    QCheckBox* m_subdirectories;
};

// The editor the tree's Refresh command uses.
bool EditRefreshOptions(RefreshOptions& options, QWidget* parent);

// The tree's Refresh command on a directory node: options, owner, the run in its status
// window. A database error is shown to the operator. Nothing when nothing ran.
std::optional<RefreshOutcome> RefreshDirectoryByHand(IOperator& op, std::int32_t directoryId, QWidget* parent);
