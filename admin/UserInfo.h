#pragma once
// A spy window's status pane: the connection's domain and user, and its current
// transfer as a bar (downloads, in percent) or a count (uploads, in bytes).

#include "admin/UserInfoState.h"

#include <QPixmap>
#include <QWidget>

class CUserInfo : public QWidget {
public:
    explicit CUserInfo(QWidget* parent = nullptr);

    void SetCaption(const std::string& caption);
    // A transfer message of the session; repaints when it changed the pane.
    void Apply(const Message& msg);
    const CUserInfoState& State() const { return m_state; }

    // Where the transfer image sits, for a line height h.
    static QRect ImageRect(int h);
    // The height that shows every line, the file name (the last one) included.
    static int LinesHeight();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    CUserInfoState m_state;
    QPixmap m_images[3];  // by TransferMode
};
