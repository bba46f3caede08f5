#include "accounts/PasswordHashers.h"
#include "app/Startup.h"

#include <algorithm>
#include <thread>

int main(int argc, char** argv)
{
    // Before anything starts a thread: the helpers are forked from this one.
    StartPasswordHashers(std::max(1u, std::thread::hardware_concurrency()));
    return RunProgram(argc, argv);
}
