// The process: start-up, the main loop and the shut-down sequence.
#pragma once

#include <cstdlib>

// Runs the frontend to its end, and returns the exit status: 0, or 1 when it could not be started.
int kesta_main(int argc, char **argv, void *args);

// Everything before the main loop. After a failure there is nothing to shut down.
bool main_start(int argc, char **argv, void *args);

// Writes the configuration and the saves, stops everything, and then runs the program or the system
// command that is pending.
void main_exit(void *args);

// Has main_exit() run this fixed system command once every file is written.
void frontend_set_exit_command(const char *command);

// What runs that command. Tests put something harmless here.
inline int (*frontend_run_system_command)(const char *command) = std::system;
