#include "admin/LockIndicators.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QStatusBar>

namespace {
constexpr const char* kPaneText[] = {"CAP", "NUM", "SCRL"};
constexpr std::uint32_t kX11LockMask = 0x02;
constexpr std::uint32_t kX11Mod2Mask = 0x10;

int Index(LockKey which)
{
    return static_cast<int>(which);
}
}  // namespace

std::optional<bool> LockStateFromX11(LockKey which, std::uint32_t state, int qtKey, bool press)
{
    std::uint32_t mask = 0;
    int ownKey = 0;
    switch (which) {
    case LockKey::Caps:
        mask = kX11LockMask;
        ownKey = Qt::Key_CapsLock;
        break;
    case LockKey::Num:
        mask = kX11Mod2Mask;
        ownKey = Qt::Key_NumLock;
        break;
    case LockKey::Scroll:
        return std::nullopt;
    }
    bool on = (state & mask) != 0;
    if (qtKey == ownKey)
        return press ? std::optional<bool>(!on) : std::nullopt;
    return on;
}

class CLockIndicators::Filter : public QObject {
public:
    explicit Filter(CLockIndicators& owner) : m_owner(owner) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type t = event->type();
        if (t == QEvent::KeyPress || t == QEvent::KeyRelease) {
            const auto* key = static_cast<QKeyEvent*>(event);
            for (LockKey which : {LockKey::Caps, LockKey::Num, LockKey::Scroll})
                if (auto on = LockStateFromX11(which, key->nativeModifiers(), key->key(), t == QEvent::KeyPress))
                    m_owner.Show(which, *on);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    CLockIndicators& m_owner;
};

CLockIndicators::CLockIndicators(QStatusBar& bar)
{
    for (int i = 0; i < 3; ++i) {
        auto* pane = new QLabel(&bar);
        pane->setAlignment(Qt::AlignCenter);
        pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // Wide enough for its text, so that the bar does not move when it lights up.
        pane->setFixedWidth(pane->fontMetrics().horizontalAdvance(kPaneText[i]) + 12);
        bar.addPermanentWidget(pane);
        m_panes[i] = pane;
    }
    // Only the X11 platform puts the lock state into key events.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        m_filter = std::make_unique<Filter>(*this);
        QCoreApplication::instance()->installEventFilter(m_filter.get());
    }
}

CLockIndicators::~CLockIndicators() = default;

QLabel* CLockIndicators::Pane(LockKey which) const
{
    return m_panes[Index(which)];
}

void CLockIndicators::Show(LockKey which, bool on)
{
    if (QLabel* pane = m_panes[Index(which)])
        pane->setText(on ? kPaneText[Index(which)] : "");
}
