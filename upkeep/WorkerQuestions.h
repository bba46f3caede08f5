#pragma once
// Questions the refresh worker puts to the operator. Message boxes belong to the window thread,
// so the question is handed to it and the worker waits for the answer; the window thread keeps
// handling events meanwhile (it waits in the status window's loop).

#include "platform/Operator.h"

#include <string>

OperatorAnswer AskFromWorker(const std::string& text, OperatorButtons buttons, OperatorAnswer defaultAnswer,
                             OperatorIcon icon);
