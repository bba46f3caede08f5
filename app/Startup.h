#pragma once
// The program: single-instance rule, settings, headless detection, start-up, the
// window's loop and shutdown. Interactive and service mode run the same sequence.

// Exactly "-s" (nothing else on the line) is service mode.
bool IsServiceCommandLine(int argc, char** argv);

int RunProgram(int argc, char** argv);
