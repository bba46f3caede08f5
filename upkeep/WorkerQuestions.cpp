/*
 * Puts a question to the operator on the application's thread, directly when already there or when
 * no application exists.
 */
#include "upkeep/WorkerQuestions.h"

#include <QCoreApplication>
#include <QThread>

OperatorAnswer AskFromWorker(const std::string& text, OperatorButtons buttons, OperatorAnswer defaultAnswer,
                             OperatorIcon icon)
{
    QCoreApplication* app = QCoreApplication::instance();
    // A blocking queued call to the caller's own thread would deadlock, hence the direct path.
    if (!app || QThread::currentThread() == app->thread())
        return Operator().Ask(text, buttons, defaultAnswer, icon);
    OperatorAnswer answer = defaultAnswer;
    QMetaObject::invokeMethod(
        app, [&] { answer = Operator().Ask(text, buttons, defaultAnswer, icon); }, Qt::BlockingQueuedConnection);
    return answer;
}
