#pragma once
// The sheet's masked password field. While it holds the placeholder that stands for a stored
// password, any edit replaces the whole placeholder: the field is full, so a key alone would
// do nothing, and a partly deleted placeholder would leave characters no client can send.

#include <QLineEdit>

class CPasswordEdit : public QLineEdit {
    Q_OBJECT
public:
    CPasswordEdit(const QString& text, const QString& placeholder, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void SelectPlaceholder();

    QString m_placeholder;
};
