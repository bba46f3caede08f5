#pragma once
// The pages of the file property sheet: General, Security and Description.

#include "tree/PropertySheets.h"

#include <QWidget>

#include <functional>
#include <string>

class IOperator;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class CFileGeneral : public QWidget {
    Q_OBJECT
public:
    explicit CFileGeneral(const EntrySheetValues& values, QWidget* parent = nullptr);
    void CopyTo(EntrySheetValues& values) const;

    // The folder the browse button chooses, empty when none; the platform's chooser unless a
    // test answers.
    void SetFolderChooser(std::function<std::string()> choose) { m_choose = std::move(choose); }

    // The value shown beside a caption such as "Size:" or "Link to:"; null when there is none.
    QLabel* Value(const QString& caption) const;

private:
    void Browse();

    QLineEdit* m_name;
    QLineEdit* m_title;
    QLineEdit* m_path;
    QPushButton* m_browse;
    std::function<std::string()> m_choose;
};

// The owner and group choosers and the names shown for them.
struct OwnerChoosers {
    std::function<std::int32_t(std::int32_t domain)> pickUser;
    std::function<std::int32_t(std::int32_t domain)> pickGroup;
    std::function<std::string(std::int32_t id)> userLogin;
    std::function<std::string(std::int32_t id)> groupName;
};

class CFileSecurity : public QWidget {
    Q_OBJECT
public:
    CFileSecurity(IOperator& op, const EntrySheetValues& values, QWidget* parent = nullptr);
    void CopyTo(EntrySheetValues& values) const;

    // PickUser, PickGroup and the shared lookups unless a test answers.
    void SetChoosers(OwnerChoosers choosers) { m_choosers = std::move(choosers); }

    // "User Access", "Group Access" or "Other Access"; "Can Read", "Can Write" or "Execute".
    QCheckBox* Bit(const QString& access, const QString& right) const;

private:
    void ChooseUser();
    void ChooseGroup();

    IOperator& m_op;
    std::int32_t m_domain;
    std::int32_t m_userId;
    std::int32_t m_groupId;
    QLabel* m_heading;
    QLabel* m_owner;
    QLabel* m_group;
    QPushButton* m_userButton;
    QPushButton* m_groupButton;
    OwnerChoosers m_choosers;
};

class CFileDescription : public QWidget {
    Q_OBJECT
public:
    explicit CFileDescription(const EntrySheetValues& values, QWidget* parent = nullptr);
    void CopyTo(EntrySheetValues& values) const;

private:
    QPlainTextEdit* m_edit;
};
