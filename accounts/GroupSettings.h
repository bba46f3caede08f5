#pragma once
// The "Group Settings" sheet in a window: the general page and the SITE command page, which
// is filled the first time it is shown.

#include "accounts/GroupSheet.h"

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QTabWidget;

class CGroupSettingsDialog : public QDialog {
    Q_OBJECT
public:
    CGroupSettingsDialog(const GroupSheetValues& values, std::function<SitePage()> openSitePage,
                         QWidget* parent = nullptr);
    GroupSheetResult Result() const;
    QTabWidget* Pages() const { return m_pages; }
    QListWidget* Commands() const { return m_commands; }
    QPlainTextEdit* Help() const { return m_help; }

private:
    void OpenSitePage();
    void ShowHelp();

    std::function<SitePage()> m_openSitePage;
    bool m_siteOpened = false;
    QTabWidget* m_pages;
    QLineEdit *m_name, *m_comment;
    QListWidget* m_commands;
    QPlainTextEdit* m_help;
};

class CGroupSettings : public IGroupSheet {
public:
    explicit CGroupSettings(QWidget* parent) : m_parent(parent) {}
    std::optional<GroupSheetResult> Show(const GroupSheetValues& values,
                                         const std::function<SitePage()>& openSitePage) override;

private:
    QWidget* m_parent;
};
