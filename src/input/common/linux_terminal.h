// Takes the Linux console on standard input away from the shell, so that keys pressed in a game are
// not typed behind the picture, and gives it back however the program ends.
#pragma once

// Switches off echo, line editing and signal keys and makes the keyboard send key codes. False when
// standard input is no console or is taken already.
bool linux_terminal_disable_input();

// Gives the console back, if it was taken. Exit and fatal signals do so by themselves; call it
// before replacing the process.
void linux_terminal_restore_input();

// Marks standard input as a keyboard until the console is restored, and asks whether it is one.
void linux_terminal_claim_stdin();
bool linux_terminal_grab_stdin(void *input_data);
