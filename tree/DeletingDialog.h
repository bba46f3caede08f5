#pragma once
// "Deleting": the question before a directory or files go, with the choice to remove the
// disk files too.

#include <QDialog>

class QCheckBox;
class QDialogButtonBox;
class QLabel;

class CDeletingDialog : public QDialog {
    Q_OBJECT
public:
    explicit CDeletingDialog(const QString& firstLine, QWidget* parent = nullptr);

    bool DeletePhysicalFiles() const;

    QLabel* FirstLine() const { return m_firstLine; }
    QCheckBox* PhysicalFilesBox() const { return m_physical; }
    QDialogButtonBox* Buttons() const { return m_buttons; }

private:
    QLabel* m_firstLine;
    QCheckBox* m_physical;
    QDialogButtonBox* m_buttons;
};
