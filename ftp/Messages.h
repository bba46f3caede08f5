#pragma once
// The message numbers shared by the connection threads, the main window and the spy windows.

#include <string_view>

enum : unsigned {
    WM_USER = 1024,
    WM_SESSION_TICK = 1025,
    WM_CONNECTION_CLOSED = 1026,
    WM_CONNECTION_USER = 1027,
    WM_CONNECTION_DOWNLOAD = 1028,
    WM_CONNECTION_UPLOAD = 1029,
    WM_SESSION_END = 1030,
    WM_SPY_ATTACH = 1031,
    WM_SPY_DETACH = 1032,  // lParam: the closing spy window; only the followed one detaches
    WM_SPY_SESSION_ENDED = 1032,
    WM_SPY_TEXT = 1033,
    WM_CONSOLE_MESSAGE = 1034,
    WM_SESSION_MESSAGE = 1035,
    WM_CONNECTION_ACTION = 1036,
    WM_SPY_UPLOAD_START = 1036,
    WM_SPY_DOWNLOAD_START = 1037,
    WM_SPY_UPLOAD_PROGRESS = 1038,
    WM_SPY_DOWNLOAD_PROGRESS = 1039,
    WM_SPY_TRANSFER_END = 1040,
    WM_SHOW_MAIN_WINDOW = 1041,
    WM_SPY_SECURED = 1042,  // the followed session's control connection is secured now
};

// wParam of WM_SESSION_END: why the session ends. At the server's exit the client is told so
// before its connection closes; a disconnect or a kick says nothing.
enum : unsigned { kSessionEndQuietly = 0, kSessionEndShutdown = 1 };

// Who receives a message; the same number means different things to different receivers.
enum class MessageReceiver { ConnectionThread, MainWindow, SpyWindow };

struct MessageInfo {
    unsigned number;
    std::string_view name;
    MessageReceiver receiver;
};

// Every message, in number order.
extern const MessageInfo kMessageTable[];
extern const std::size_t kMessageCount;

// The name of a number for a receiver, or empty.
std::string_view MessageName(unsigned number, MessageReceiver receiver);
