#include "admin/LockIndicators.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QStatusBar>
#include <QtGui/qguiapplication_platform.h>

#include <dlfcn.h>

namespace {
// Both arrays are indexed by LockKey through Index, so their order must be Caps, Num, Scroll.
constexpr const char* kPaneText[] = {"CAP", "NUM", "SCRL"};
constexpr const char* kIndicatorName[] = {"Caps Lock", "Num Lock", "Scroll Lock"};
constexpr std::uint32_t kX11LockMask = 0x02;
constexpr std::uint32_t kX11Mod2Mask = 0x10;
constexpr int kPollMs = 1000;

int Index(LockKey which)
{
    return static_cast<int>(which);
}

bool IsX11()
{
    // "xcb" is the name of Qt's X11 platform plugin.
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// The named keyboard indicators of an X11 display, through the X11 library the platform
// plugin has loaded already; the program itself does not link it.
class CX11LockState : public ILockState {
public:
    static std::unique_ptr<ILockState> Open(void* display)
    {
        if (!display)
            return nullptr;
        // RTLD_NOLOAD succeeds only if the library is already in the process, and still adds a
        // reference. The plain load is the fallback.
        void* library = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
        if (!library)
            library = ::dlopen("libX11.so.6", RTLD_NOW);
        if (!library)
            return nullptr;
        auto intern = reinterpret_cast<InternAtom>(::dlsym(library, "XInternAtom"));
        auto get = reinterpret_cast<GetNamedIndicator>(::dlsym(library, "XkbGetNamedIndicator"));
        // Both functions are needed. On failure the reference just taken is given back; on success
        // the object keeps it until its destructor.
        if (!intern || !get) {
            ::dlclose(library);
            return nullptr;
        }
        return std::unique_ptr<ILockState>(new CX11LockState(library, display, intern, get));
    }
    ~CX11LockState() override { ::dlclose(m_library); }

    std::optional<bool> State(LockKey which) override
    {
        int on = 0;
        // An atom of 0 or a false result means the indicator is not known, which is kept apart
        // from a known indicator that is off. The null arguments are results not wanted here.
        if (m_atoms[Index(which)] == 0 || !m_get(m_display, m_atoms[Index(which)], nullptr, &on, nullptr, nullptr))
            return std::nullopt;
        return on != 0;
    }

private:
    using InternAtom = unsigned long (*)(void* display, const char* name, int onlyIfExists);
    using GetNamedIndicator = int (*)(void* display, unsigned long atom, int* index, int* state, void* map, int* real);

    CX11LockState(void* library, void* display, InternAtom intern, GetNamedIndicator get)
        : m_library(library), m_display(display), m_get(get)
    {
        // The last argument, 0, has the atom created if the name is new, so an atom alone does not
        // prove that the keyboard has the indicator; State finds that out.
        for (int i = 0; i < 3; ++i)
            m_atoms[i] = intern(display, kIndicatorName[i], 0);
    }

    void* m_library;
    void* m_display;
    GetNamedIndicator m_get;
    unsigned long m_atoms[3] = {};
};

}  // namespace

std::unique_ptr<ILockState> PlatformLockState()
{
    if (!IsX11())
        return nullptr;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? CX11LockState::Open(x11->display()) : nullptr;
}

std::unique_ptr<ILockState> OpenX11LockState(void* display)
{
    return CX11LockState::Open(display);
}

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
    case LockKey::Scroll: return std::nullopt;
    }
    bool on = (state & mask) != 0;
    if (qtKey == ownKey)
        return press ? std::optional<bool>(!on) : std::nullopt;
    return on;
}

// Watches key events for the whole application, whichever widget has the focus. One key press may
// pass through here several times on its way to a widget; that does no harm, since showing the
// same state again changes nothing.
class CLockIndicators::Filter : public QObject {
public:
    explicit Filter(CLockIndicators& owner) : m_owner(owner) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type t = event->type();
        if (t == QEvent::KeyPress || t == QEvent::KeyRelease) {
            if (m_owner.m_source) {
                m_owner.Refresh();
            } else {
                const auto* key = static_cast<QKeyEvent*>(event);
                for (LockKey which : {LockKey::Caps, LockKey::Num})
                    if (auto on = LockStateFromX11(which, key->nativeModifiers(), key->key(), t == QEvent::KeyPress))
                        m_owner.Show(which, *on);
            }
        }
        // The event is passed on, so the keys still reach their widgets.
        return QObject::eventFilter(watched, event);
    }

private:
    CLockIndicators& m_owner;
};

CLockIndicators::CLockIndicators(QStatusBar& bar) : CLockIndicators(bar, PlatformLockState()) {}

CLockIndicators::CLockIndicators(QStatusBar& bar, std::unique_ptr<ILockState> source) : m_source(std::move(source))
{
    const bool x11 = IsX11();
    for (LockKey which : {LockKey::Caps, LockKey::Num, LockKey::Scroll}) {
        // Without the indicators, X11 key events still tell Caps Lock and Num Lock.
        const bool told = m_source ? m_source->State(which).has_value() : x11 && which != LockKey::Scroll;
        if (told)
            AddPane(bar, which);
    }
    if (m_source) {
        Refresh();
        m_poll.setInterval(kPollMs);
        // Polling catches a lock key pressed while another program has the focus, when no key
        // event arrives here.
        QObject::connect(&m_poll, &QTimer::timeout, [this] { Refresh(); });
        m_poll.start();
    }
    if (m_source || x11) {
        m_filter = std::make_unique<Filter>(*this);
        QCoreApplication::instance()->installEventFilter(m_filter.get());
    }
}

// Defined here because destroying m_filter needs the complete Filter class, which is declared in
// this file.
CLockIndicators::~CLockIndicators() = default;

void CLockIndicators::AddPane(QStatusBar& bar, LockKey which)
{
    const int i = Index(which);
    auto* pane = new QLabel(&bar);
    pane->setAlignment(Qt::AlignCenter);
    pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Wide enough for its text, so that the bar does not move when it lights up.
    pane->setFixedWidth(pane->fontMetrics().horizontalAdvance(kPaneText[i]) + 12);
    bar.addPermanentWidget(pane);
    m_panes[i] = pane;
}

QLabel* CLockIndicators::Pane(LockKey which) const
{
    return m_panes[Index(which)];
}

void CLockIndicators::Show(LockKey which, bool on)
{
    // Keys without a pane are passed over, so callers need not check. An unlit pane is blank but
    // keeps its place.
    if (QLabel* pane = m_panes[Index(which)])
        pane->setText(on ? kPaneText[Index(which)] : "");
}

void CLockIndicators::Refresh()
{
    if (!m_source)
        return;
    // A key with no answer this time keeps the text it last had.
    for (LockKey which : {LockKey::Caps, LockKey::Num, LockKey::Scroll})
        if (std::optional<bool> on = m_source->State(which))
            Show(which, *on);
}
