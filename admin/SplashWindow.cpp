#include "admin/SplashWindow.h"

#include "admin/ProgramIdentity.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

namespace {
bool IsPress(QEvent::Type t)
{
    switch (t) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonDblClick: return true;
    default: return false;
    }
}
}  // namespace

CSplashWindow::CSplashWindow(QWidget* repaint, std::chrono::milliseconds lifetime)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_repaint(repaint)
{
    // Closing deletes the object, so it must be created with new and not be used by its creator
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kProgramName);
    setFixedSize(kWidth, kHeight);
    // Centre minus half the size gives the top left corner: on a 1920 x 1080 screen at the origin,
    // (959, 539) - (234, 137) = (725, 402).
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());

    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &QWidget::close);
    m_timer.start(lifetime);
    qApp->installEventFilter(this);
    show();
}

CSplashWindow::~CSplashWindow()
{
    // Covers a splash deleted without being closed; after closeEvent this second removal does
    // nothing.
    qApp->removeEventFilter(this);
}

bool CSplashWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Closing is queued: the filter runs inside another object's event delivery.
    if (IsPress(event->type()) && isVisible())
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    // Without a window manager to honour "stay on top", a window shown later covers the
    // splash (the main window, first of all): it goes back on top.
    if (event->type() == QEvent::Show && watched != this && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isWindow() && isVisible())
        QMetaObject::invokeMethod(this, &QWidget::raise, Qt::QueuedConnection);
    // The event is passed on, so the press that closes the splash still reaches the widget it was
    // meant for.
    return QWidget::eventFilter(watched, event);
}

void CSplashWindow::closeEvent(QCloseEvent* event)
{
    // Deletion comes later than the close, so the filter and timer are stopped here already.
    qApp->removeEventFilter(this);
    m_timer.stop();
    if (m_repaint)
        m_repaint->update();
    event->accept();
}

void CSplashWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height());
    sky.setColorAt(0, QColor(22, 46, 92));
    sky.setColorAt(1, QColor(70, 120, 180));
    p.fillRect(rect(), sky);

    // A few horizon lines for a little depth.
    p.setPen(QPen(QColor(255, 255, 255, 40), 1));
    for (int y = height() / 2; y < height(); y += 12)
        p.drawLine(0, y, width(), y);

    QFont name = font();
    name.setPointSize(36);
    name.setBold(true);
    p.setFont(name);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 60, width(), 80), Qt::AlignCenter, kProgramName);

    QFont small = font();
    small.setPointSize(12);
    p.setFont(small);
    p.setPen(QColor(220, 230, 245));
    p.drawText(QRect(0, 140, width(), 30), Qt::AlignCenter, "FTP server and administration");
    p.drawText(QRect(0, height() - 50, width(), 30), Qt::AlignCenter, QString("Version %1").arg(kProgramVersion));

    p.setPen(QPen(QColor(255, 255, 255, 160), 2));
    p.setBrush(Qt::NoBrush);
    // The pen is two pixels wide and straddles its line, so the frame is inset to keep its outer
    // half inside the window.
    p.drawRect(rect().adjusted(1, 1, -2, -2));
}
