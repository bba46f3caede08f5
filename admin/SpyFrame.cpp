#include "admin/SpyFrame.h"

#include "admin/SpyLog.h"
#include "admin/UserInfo.h"
#include "db/DbError.h"
#include "db/OperatorCommand.h"
#include "ftp/Messages.h"
#include "ftp/SpyCaption.h"
#include "platform/MessageTarget.h"
#include "platform/MessageThread.h"
#include "platform/Operator.h"

#include <QCloseEvent>
#include <QIcon>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPixmap>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kStatusPaneHeight = 100;

// A small round lamp: lit while the session runs, dark once it has ended.
QIcon LampIcon(bool ended)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(64, 64, 64));
    p.setBrush(ended ? QColor(128, 128, 128) : QColor(0, 200, 0));
    p.drawEllipse(QRectF(2, 2, 12, 12));
    return QIcon(pixmap);
}

}  // namespace

// The window's message target: a widget cannot also be a CMessageTarget.
class CSpyFrame::Receiver : public CMessageTarget {
public:
    explicit Receiver(CSpyFrame& frame) : m_frame(frame) {}

protected:
    void OnMessage(Message& msg) override { m_frame.OnMessage(msg); }

private:
    CSpyFrame& m_frame;
};

CSpyFrame::CSpyFrame(IOperator& op, Handle thread, QWidget* parent)
    : QWidget(parent), m_op(op), m_thread(thread), m_info(new CUserInfo), m_log(new CSpyLog),
      m_receiver(std::make_unique<Receiver>(*this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Spy");
    auto* split = new QSplitter(Qt::Vertical);
    split->addWidget(m_info);
    split->addWidget(m_log);
    split->setStretchFactor(1, 1);
    split->setChildrenCollapsible(false);
    m_info->setMinimumHeight(20);
    // Tall enough for the file name, its last line, whatever the font.
    const int statusHeight = std::max(kStatusPaneHeight, CUserInfo::LinesHeight());
    split->setSizes({statusHeight, 300});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(split);
    resize(400, statusHeight + 300);
    SetIcon();
}

CSpyFrame::~CSpyFrame()
{
    // Deleted without being closed (with the main window): the session must still let go.
    Detach();
}

void CSpyFrame::SetCaption(const std::string& caption)
{
    if (!caption.empty())
        setWindowTitle(QString::fromStdString(caption));
    m_info->SetCaption(caption);
}

bool CSpyFrame::Attach()
{
    Message attach(WM_SPY_ATTACH);
    attach.lParam = m_receiver->handle();
    if (m_thread && CMessageThread::PostThreadMessage(m_thread, std::move(attach)))
        return true;
    m_thread = 0;
    return false;
}

Handle CSpyFrame::WindowHandle() const
{
    return m_receiver->handle();
}

const CUserInfoState& CSpyFrame::Status() const
{
    return m_info->State();
}

const std::string& CSpyFrame::Text() const
{
    return m_log->Text();
}

void CSpyFrame::closeEvent(QCloseEvent* e)
{
    Detach();
    e->accept();
}

void CSpyFrame::Detach()
{
    if (!m_thread)
        return;
    // Our own handle goes along, so that the thread lets go only if it follows us still.
    Message detach(WM_SPY_DETACH);
    detach.lParam = m_receiver->handle();
    CMessageThread::PostThreadMessage(m_thread, std::move(detach));
    m_thread = 0;
}

void CSpyFrame::OnMessage(Message& msg)
{
    switch (msg.id) {
    case WM_SPY_SESSION_ENDED:
        m_thread = 0;
        m_ended = true;
        SetIcon();
        break;
    case WM_SPY_SECURED:
        // The caption says so from now on.
        try {
            SetCaption(SpyCaption(m_thread));
        } catch (const CDBException& e) {
            m_op.Tell(e.Message(), OperatorIcon::Error);
        }
        break;
    case WM_SPY_TEXT:
        // The text belongs to the sender and is gone after this call; the pane copies it.
        if (msg.data)
            m_log->Append(static_cast<const char*>(msg.data));
        break;
    default: m_info->Apply(msg); break;
    }
}

void CSpyFrame::SetIcon()
{
    QIcon icon = LampIcon(m_ended);
    setWindowIcon(icon);
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->setWindowIcon(icon);
}

CSpyFrame* OpenSpyWindow(IOperator& op, QMdiArea* mdi, Handle thread)
{
    auto frame = std::make_unique<CSpyFrame>(op, thread);
    if (!RunCommand(op, [&] { frame->SetCaption(SpyCaption(thread)); }))
        return nullptr;
    if (!frame->Attach())
        return nullptr;
    QMdiSubWindow* sub = mdi->addSubWindow(frame.get());
    sub->setWindowIcon(frame->windowIcon());
    frame->show();
    return frame.release();
}
