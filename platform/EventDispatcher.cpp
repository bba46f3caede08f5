/*
 * Turns Qt's GLib dispatcher off through the environment, keeping any existing setting.
 */
#include "platform/EventDispatcher.h"

#include <QByteArray>
#include <QtGlobal>

void UsePollEventDispatcher()
{
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", QByteArray("1"));
}
