#pragma once
// "Refresh Status": the modal window of a run, with the directory and the item in hand and a
// Cancel button. It starts the worker when it opens and closes when the worker finishes.

#include "upkeep/RefreshParams.h"
#include "upkeep/RefreshStatus.h"

#include <QDialog>

class QLabel;

class CRefreshStatusWindow : public QDialog, public IRefreshStatus {
    Q_OBJECT
public:
    explicit CRefreshStatusWindow(QWidget* parent = nullptr);
    ~CRefreshStatusWindow() override;

    QString DirectoryLine() const;
    QString ItemLine() const;

    void ShowDirectory(const std::string& path) override;
    void ShowItem(const std::string& text) override;
    // The Cancel handler forgets the window; nothing else closes it.
    bool HasClosed() const override { return false; }
    void WorkerFinished() override;

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* m_directory;
    QLabel* m_item;
    bool m_started = false;
};

// Runs a refresh under the status window; returns once it has closed.
RefreshOutcome RunRefreshInWindow(const RefreshParams& params, QWidget* parent = nullptr);
