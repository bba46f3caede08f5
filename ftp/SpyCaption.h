#pragma once
// The title of a spy window: "domain:user (host or address)" of one connection, followed by
// " [TLS]" once its control connection is secured.

#include "platform/Message.h"

#include <string>

// Window thread. Empty when no session of that thread is registered (it has ended, or
// has not started yet). Throws CDBException when the domain cannot be read.
std::string SpyCaption(Handle thread);
