#pragma once
// "Auto-Refresh directories": the settings of the automatic refresh.

#include "upkeep/AutoRefreshSettings.h"
#include "upkeep/RefreshChoicesDialog.h"

class QSpinBox;

class CAutoRefreshDialog : public CRefreshChoicesDialog {
    Q_OBJECT
public:
    explicit CAutoRefreshDialog(const AutoRefreshSettings& settings, QWidget* parent = nullptr);
    AutoRefreshSettings Settings() const;

private:
    QSpinBox* m_rate;
};

// The editor behind the "&Auto Refresh..." command.
bool EditAutoRefreshSettings(AutoRefreshSettings& settings, QWidget* parent);
