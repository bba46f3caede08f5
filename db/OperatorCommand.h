#pragma once
// One way to run an administration command: a database error ends it, and the operator the
// command was given is told the driver's message.

#include "platform/Operator.h"

#include <functional>

// True when the command ran to its end, false when a database error ended it.
bool RunCommand(IOperator& op, const std::function<void()>& command);
