#include "admin/StatusClock.h"
#include "platform/LocalTime.h"

#include <QStatusBar>
#include <QTimer>

std::string ClockText(std::time_t t)
{
    return FormatLocalTime("%X", t);
}

CStatusClock::CStatusClock(QStatusBar& bar) : m_pane(new QLabel(&bar)), m_timer(std::make_unique<QTimer>())
{
    m_pane->setObjectName("Time");
    m_pane->setAlignment(Qt::AlignCenter);
    m_pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_pane->setContentsMargins(4, 0, 4, 0);
    bar.addPermanentWidget(m_pane);
    Tick();
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setInterval(1000);
    // With the label as context, the connection ends when the status bar deletes it.
    QObject::connect(m_timer.get(), &QTimer::timeout, m_pane, [this] { Tick(); });
    m_timer->start();
}

// Defined here because unique_ptr needs the complete QTimer to delete it.
CStatusClock::~CStatusClock() = default;

void CStatusClock::Tick()
{
    if (!m_pane)
        return;
    const QString text = QString::fromLocal8Bit(ClockText(std::time(nullptr)));
    if (text == m_pane->text())
        return;
    m_pane->setText(text);
    // Sized to the text: wide enough for it, and no wider.
    const QMargins m = m_pane->contentsMargins();
    const int width =
        m_pane->fontMetrics().horizontalAdvance(text) + m.left() + m.right() + 2 * m_pane->frameWidth() + 2;
    m_pane->setFixedWidth(width);
}
