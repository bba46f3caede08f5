/*
 * Defines the table that ties message numbers to a printable name and the kind of receiver that
 * handles them, and the lookup over it. A number alone is ambiguous, so number and receiver
 * together form the key.
 */
#include "ftp/Messages.h"

// No two rows may share both number and receiver, or the later one could never be found. 1032
// appears twice: for a connection thread it is WM_SPY_DETACH, for a spy window
// WM_SPY_SESSION_ENDED.
const MessageInfo kMessageTable[] = {
    {WM_SESSION_TICK, "WM_SESSION_TICK", MessageReceiver::ConnectionThread},
    {WM_CONNECTION_CLOSED, "WM_CONNECTION_CLOSED", MessageReceiver::MainWindow},
    {WM_CONNECTION_USER, "WM_CONNECTION_USER", MessageReceiver::MainWindow},
    {WM_CONNECTION_DOWNLOAD, "WM_CONNECTION_DOWNLOAD", MessageReceiver::MainWindow},
    {WM_CONNECTION_UPLOAD, "WM_CONNECTION_UPLOAD", MessageReceiver::MainWindow},
    {WM_SESSION_END, "WM_SESSION_END", MessageReceiver::ConnectionThread},
    {WM_SPY_ATTACH, "WM_SPY_ATTACH", MessageReceiver::ConnectionThread},
    {WM_SPY_DETACH, "WM_SPY_DETACH", MessageReceiver::ConnectionThread},
    {WM_SPY_SESSION_ENDED, "WM_SPY_SESSION_ENDED", MessageReceiver::SpyWindow},
    {WM_SPY_TEXT, "WM_SPY_TEXT", MessageReceiver::SpyWindow},
    {WM_CONSOLE_MESSAGE, "WM_CONSOLE_MESSAGE", MessageReceiver::MainWindow},
    {WM_SESSION_MESSAGE, "WM_SESSION_MESSAGE", MessageReceiver::ConnectionThread},
    {WM_CONNECTION_ACTION, "WM_CONNECTION_ACTION", MessageReceiver::MainWindow},
    {WM_SPY_UPLOAD_START, "WM_SPY_UPLOAD_START", MessageReceiver::SpyWindow},
    {WM_SPY_DOWNLOAD_START, "WM_SPY_DOWNLOAD_START", MessageReceiver::SpyWindow},
    {WM_SPY_UPLOAD_PROGRESS, "WM_SPY_UPLOAD_PROGRESS", MessageReceiver::SpyWindow},
    {WM_SPY_DOWNLOAD_PROGRESS, "WM_SPY_DOWNLOAD_PROGRESS", MessageReceiver::SpyWindow},
    {WM_SPY_TRANSFER_END, "WM_SPY_TRANSFER_END", MessageReceiver::SpyWindow},
    {WM_SHOW_MAIN_WINDOW, "WM_SHOW_MAIN_WINDOW", MessageReceiver::MainWindow},
    {WM_SPY_SECURED, "WM_SPY_SECURED", MessageReceiver::SpyWindow},
};
// Computed here because the header declares the array without a bound, so sizeof would not compile
// elsewhere.
const std::size_t kMessageCount = sizeof kMessageTable / sizeof kMessageTable[0];

std::string_view MessageName(unsigned number, MessageReceiver receiver)
{
    for (const auto& m : kMessageTable)
        if (m.number == number && m.receiver == receiver)
            return m.name;
    // 1032 for MainWindow ends here, since both its rows name other receivers.
    return {};
}
