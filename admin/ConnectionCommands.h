#pragma once
// What the operator's Kill, Message and Broadcast do to connection threads. No widgets:
// the operator is asked through the process's operator (or the one given), and the threads get
// posted messages.

#include "platform/Message.h"
#include "platform/Operator.h"

class CConnectionList;

#include <cstddef>
#include <vector>

constexpr std::size_t kSystemMessageMax = 100;
inline constexpr const char* kDisconnectQuestion = "Really disconnect user(s)?";

// Asks first; on OK every thread is told to end. Rows go when the threads report their end.
// Returns the number of threads the end was posted to. With `list`, a row of another instance
// of the cluster is ended through the cluster (its row goes when that instance's does).
std::size_t KillConnections(const std::vector<Handle>& threads, IOperator& op = Operator(),
                            const CConnectionList* list = nullptr);

// Asks for the text once and posts a copy of it to every thread; a thread that has ended
// just misses it. Returns the number of threads it reached. `list` as for KillConnections.
std::size_t MessageConnections(const std::vector<Handle>& threads, IOperator& op = Operator(),
                               const CConnectionList* list = nullptr);
