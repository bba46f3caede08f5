#pragma once
// Helper processes that run the password hashes. Argon2 maps fresh memory for every hash and
// unmaps it after; threads of one process that do so at once queue on the process's one
// address space (each unmapping flushes the others' address translations), so in-process
// hashes hardly run faster side by side than one after the other. A helper process has an
// address space of its own: hashes in helpers run side by side.

#include <string>

// Starts `count` helpers. Call once, first thing in main, while the process has one thread
// (a fork copies only the calling thread). Without it the hashes run in the calling thread.
void StartPasswordHashers(unsigned count);

// How many helpers are there; 0 when none was started or all have gone.
unsigned PasswordHashers();

// A hash made in a helper ('H': `password` hashed with kHashOps and kHashMemory, into `result`;
// empty when it failed) or a check ('V': `result` is "1" when `password` matches `stored`).
// False when no helper could do it; the caller then does it itself. Blocks while every helper
// is busy.
bool HashInHelper(char op, const std::string& password, const std::string& stored, std::string& result);
