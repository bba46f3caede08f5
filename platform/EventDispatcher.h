#pragma once
// Which event dispatcher Qt gives every thread. Each connection thread polls its own few
// sockets; the GLib dispatcher adds a main context per thread and writes a wakeup for every
// notifier it arms or disarms, which under a hundred busy sessions cost memory and time.

// Chooses Qt's own poll-based dispatcher, unless QT_NO_GLIB is already set. Call before the
// application object exists.
void UsePollEventDispatcher();
