#pragma once
// "Auto-Refresh directories": the settings of the automatic refresh.

#include "upkeep/AutoRefreshSettings.h"

#include <QDialog>

class QCheckBox;
class QSpinBox;
class CNewFileOwnershipBox;
class CNewFileSecurityBox;

class CAutoRefreshDialog : public QDialog {
    Q_OBJECT
public:
    explicit CAutoRefreshDialog(const AutoRefreshSettings& settings, QWidget* parent = nullptr);
    AutoRefreshSettings Settings() const;

    QSpinBox* rate;
    QCheckBox* purge;
    QCheckBox* addNew;
    QCheckBox* system;
    QCheckBox* hidden;
    CNewFileOwnershipBox* ownership;
    CNewFileSecurityBox* security;
};

// The editor behind the "&Auto Refresh..." command.
bool EditAutoRefreshSettings(AutoRefreshSettings& settings, QWidget* parent);
