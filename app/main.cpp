#include "accounts/PasswordHashers.h"
#include "app/Startup.h"

#include <algorithm>
#include <thread>

int main(int argc, char** argv)
{
    // Before anything starts a thread: the helpers are forked from this one.
    StartPasswordHashers(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    return RunProgram(argc, argv);
}
