#pragma once
// The refresh of one directory record and, recursively, of its subdirectory records: brings
// the Files records below it in step with the physical directory its Path names. Runs on the
// refresh worker with the process's run state; true = go on, false = stop the run.

#include <cstdint>

bool RefreshDirectory(std::int32_t id);
