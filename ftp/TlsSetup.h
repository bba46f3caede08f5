#pragma once
// What the TLS settings ask for, read and checked once at start-up: the context (null while
// "TlsCertificate" and "TlsKey" are unset), how much TLS logins need, and the implicit port.

#include "platform/TlsContext.h"

#include <memory>
#include <string>

struct TlsSetup {
    std::shared_ptr<const CTlsContext> context;
    // 0: optional; 1: named users secure the control connection first; 2: everyone, and data too.
    int required = 0;
    unsigned implicitPort = 0;
};

// False with a sentence naming the key or file that is wrong.
bool LoadTlsSetup(TlsSetup& setup, std::string& error);
