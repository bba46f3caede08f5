#pragma once
// The options windows "Add Descriptions" and "Create Index", and the tree's commands that show
// them.

#include "upkeep/DescriptionCommands.h"

#include <QDialog>

class QCheckBox;

class CAddDescriptionsDialog : public QDialog {
    Q_OBJECT
public:
    explicit CAddDescriptionsDialog(const DescriptionOptions& options, QWidget* parent = nullptr);
    DescriptionOptions Options() const;

private:
    QCheckBox* m_onlyBlank;
    QCheckBox* m_subdirectories;
    QCheckBox* m_txt;
    QCheckBox* m_doc;
    QCheckBox* m_descriptIon;
    QCheckBox* m_firstLine;
};

class CCreateIndexDialog : public QDialog {
    Q_OBJECT
public:
    explicit CCreateIndexDialog(const IndexOptions& options, QWidget* parent = nullptr);
    IndexOptions Options() const;

private:
    QCheckBox* m_subdirectories;
    QCheckBox* m_skipBlank;
};

// The tree's commands; a database error is shown to the operator. AddDescriptionsByHand is
// true when the directory's file list should be reloaded.
bool AddDescriptionsByHand(IOperator& op, std::optional<std::int32_t> directoryId, QWidget* parent);
void BuildIndexByHand(IOperator& op, std::optional<std::int32_t> directoryId, QWidget* parent);
