#include "admin/UserInfo.h"

#include <algorithm>

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

namespace {

constexpr int kImageWidth = 112;  // room for the bar at 100 and its trough
constexpr int kImageHeight = 28;

QPixmap DrawImage(TransferMode mode)
{
    QPixmap image(kImageWidth, kImageHeight);
    QPainter p(&image);
    const QRect all(0, 0, kImageWidth, kImageHeight);
    p.fillRect(all, QColor(192, 192, 192));
    // A sunken trough; dark under the bar and the count so that white text reads on it.
    const QRect trough = all.adjusted(2, 2, -2, -2);
    p.fillRect(trough, mode == TransferMode::Idle ? QColor(160, 160, 160) : QColor(0, 0, 96));
    p.setPen(QColor(128, 128, 128));
    p.drawLine(trough.topLeft(), trough.topRight());
    p.drawLine(trough.topLeft(), trough.bottomLeft());
    p.setPen(Qt::white);
    p.drawLine(trough.bottomLeft(), trough.bottomRight());
    p.drawLine(trough.topRight(), trough.bottomRight());
    return image;
}

// A filled rectangle between two corners, the second one just outside it.
void Fill(QPainter& p, int left, int top, int right, int bottom)
{
    // An empty or reversed rectangle draws nothing.
    if (right > left && bottom > top)
        p.fillRect(QRect(left, top, right - left, bottom - top), QColor(0, 255, 0));
}

}  // namespace

CUserInfo::CUserInfo(QWidget* parent) : QWidget(parent)
{
    // The backgrounds are drawn once and indexed by the mode's number, so m_images needs a slot
    // for each TransferMode.
    for (TransferMode m : {TransferMode::Idle, TransferMode::Percentage, TransferMode::Counting})
        m_images[static_cast<int>(m)] = DrawImage(m);
    setFont(QApplication::font());
    setAutoFillBackground(true);
}

void CUserInfo::SetCaption(const std::string& caption)
{
    m_state.SetCaption(caption);
    update();
}

void CUserInfo::Apply(const Message& msg)
{
    // Messages that are not about a transfer return false and cost no repaint.
    if (m_state.Apply(msg)) {
        // A name too long for the pane is shortened in its middle; the whole one is here.
        setToolTip(QString::fromStdString(m_state.FileName()));
        update();
    }
}

QRect CUserInfo::ImageRect(int h)
{
    return QRect(2, 4 * h + 4, kImageWidth, kImageHeight);
}

int CUserInfo::LinesHeight()
{
    const int h = QFontMetrics(QApplication::font()).height();
    // The file name starts at 4h + 34, two pixels below the image, and takes one line plus a
    // margin of 2. With h = 16 that is 64 + 34 + 16 + 2 = 116.
    return 4 * h + 34 + h + 2;
}

void CUserInfo::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setFont(QApplication::font());
    const int h = QFontMetrics(QApplication::font()).height();
    const int width = this->width();
    auto line = [&](int x, int y, const std::string& text) {
        p.drawText(QRect(x, y, width - x, h), Qt::AlignLeft | Qt::AlignTop, QString::fromStdString(text));
    };
    p.setPen(palette().color(QPalette::WindowText));
    line(2, 2, m_state.DomainLine());
    line(2, h + 2, m_state.UserLine());
    line(2, 3 * h + 2, "Transfer Status");
    p.fillRect(QRect(0, 4 * h + 34, width, h), palette().color(QPalette::Window));
    const QString file = QFontMetrics(QApplication::font())
                             .elidedText(QString::fromStdString(m_state.FileName()), Qt::ElideMiddle, width - 8);
    p.drawText(QRect(4, 4 * h + 34, width - 4, h), Qt::AlignLeft | Qt::AlignTop, file);

    const QRect image = ImageRect(h);
    p.drawPixmap(image.topLeft(), m_images[static_cast<int>(m_state.Mode())]);
    if (m_state.Mode() == TransferMode::Percentage) {
        // The clamp keeps the bar inside its trough; the text drawn later shows the value
        // unclamped.
        const int value = static_cast<int>(std::clamp<std::int64_t>(m_state.Value(), 0, 100));
        // The left and top edges are drawn even at 0, where the top one runs from x = 6 to 7.
        Fill(p, 6, 4 * h + 8, 8, 4 * h + 29);
        Fill(p, 6, 4 * h + 8, value + 7, 4 * h + 10);
        // The body starts at x = 8 and ends at value + 6, so it has no width until the value
        // passes 2. At 50 it spans 8 to 56.
        if (value > 2)
            Fill(p, 8, 4 * h + 10, value + 6, 4 * h + 28);
    }
    // Drawn last, so that the bar does not cover the text.
    if (m_state.Mode() != TransferMode::Idle) {
        p.setPen(Qt::white);
        p.drawText(image, Qt::AlignCenter, QString::fromStdString(m_state.ValueText()));
    }
}
