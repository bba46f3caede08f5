#pragma once
// A message between the window thread and the connection threads.

#include <cstdint>
#include <optional>
#include <string>

using Handle = std::uint32_t;  // identity of a message target: a window or a thread; 0 is none

struct Message {
    Message() = default;
    explicit Message(unsigned number) : id(number) {}

    unsigned id = 0;
    std::uintptr_t wParam = 0;
    std::uintptr_t lParam = 0;
    // A text block travels inside the message: whoever holds the message owns it,
    // so a receiver frees it by finishing with the message, and a failed post frees it too.
    std::optional<std::string> text;
    // Synchronous sends only: points into the sender's memory, valid during the call.
    const void* data = nullptr;
};
