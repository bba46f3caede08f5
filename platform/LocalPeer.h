#pragma once
// Who may talk to the program over its local socket: the peer's user must be ours or root,
// and the socket's folder must not let anyone else put another socket in its place.

#include <string>

// True when the connected local socket's peer runs as our effective user or as root;
// otherwise false, with the peer's uid (or the reason it could not be read) in `why`.
bool PeerIsTrusted(int fd, std::string& why);

// Empty when the folder is fit to hold the socket: owned by us or root, and writable by
// neither its group nor others. Otherwise the refusal, naming the folder.
std::string FolderRefusal(const std::string& dir);
