#pragma once
// The "User Settings" sheet in a window: five pages, the checks of each on OK.

#include "accounts/UserSheet.h"

#include <QDialog>

class IOperator;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QTabWidget;

class CUserSettingsDialog : public QDialog {
    Q_OBJECT
public:
    CUserSettingsDialog(IOperator& op, const UserSheetValues& values, QWidget* parent = nullptr);
    // What the controls hold; meaningful once accepted.
    UserSheetValues Values() const;
    QTabWidget* Pages() const { return m_pages; }

    void accept() override;

private:
    QWidget* ConnectionPage();
    QWidget* FileLimitsPage();
    QWidget* AccountingPage();
    static QPlainTextEdit* TextPage(const std::string& text, int limit);
    // Refuses the field with the range message and puts the focus on it.
    bool CheckNumber(QLineEdit* field, std::int64_t hi, int page);

    IOperator& m_op;
    UserSheetValues m_values;
    QTabWidget* m_pages;
    QLineEdit *m_login, *m_password, *m_startDir;
    QComboBox* m_group;
    QSpinBox* m_maxUsers;
    QCheckBox *m_locked, *m_deleteOwn, *m_overwriteOwn, *m_renameOwn;
    QLineEdit *m_uploads, *m_downloads, *m_ratio, *m_spaceLimit;
    QLineEdit *m_name, *m_address1, *m_address2, *m_city, *m_state, *m_postal, *m_country;
    QLineEdit *m_phoneHome, *m_phoneWork, *m_phoneFax, *m_email;
    QPlainTextEdit *m_message, *m_notes;
};

class CUserSettings : public IUserSheet {
public:
    CUserSettings(IOperator& op, QWidget* parent) : m_op(op), m_parent(parent) {}
    std::optional<UserSheetValues> Show(const UserSheetValues& values) override;

private:
    IOperator& m_op;
    QWidget* m_parent;
};
