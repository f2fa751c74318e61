// The coroutine on which the machine runs, and the two switches that make a frame.
#pragma once

namespace gba {

// Replaces the coroutine by one that will take the machine up where it stands. False on failure.
bool start_cpu_thread();
void stop_cpu_thread();

// Runs the machine to the end of the frame. Does nothing without a coroutine.
void switch_to_cpu_thread();

// For the timing loop: returns when the next frame begins.
void switch_to_main_thread();

} // namespace gba
