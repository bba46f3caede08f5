#pragma once
// The shell's end of the live commands: one request line to the running server over its
// local socket, and its answer (platform/LiveProtocol.h).

#include <string>
#include <vector>

struct LiveAnswer {
    std::vector<std::string> data;  // the data lines
    std::string closing;            // "ok", "ok N" or "error TEXT"
};

// Throws CRefusal: "Borvane is not running." when nobody listens, the folder's or the peer's
// refusal, or the server's error.
LiveAnswer AskServer(const std::string& request);
