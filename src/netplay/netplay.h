// Playing with a second instance over the network, or being watched by spectators. Only input
// travels, so every side needs the same game and a core that repeats itself exactly; resets, cheats
// and loaded states are not passed on. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr uint16_t NETPLAY_DEFAULT_PORT = 55435;

enum kesta_netplay_ctl_state {
    KESTA_NETPLAY_CTL_NONE,
    KESTA_NETPLAY_CTL_FLIP_PLAYERS, // bool *: whether the hotkey was pressed in this pass
    KESTA_NETPLAY_CTL_POST_FRAME,
    KESTA_NETPLAY_CTL_PRE_FRAME,
    KESTA_NETPLAY_CTL_IS_DATA_INITED,   // whether netplay runs; every other request answers false
    KESTA_NETPLAY_CTL_WAITS_FOR_PLAYER, // whether the core must not run: the host awaits a player
};

bool netplay_driver_ctl(kesta_netplay_ctl_state state, void *data = nullptr);

// Starts netplay when the global record enables it; false when it does not run afterwards. A host
// of two players does not wait here: its game stands still until a player has joined.
bool init_netplay();
void deinit_netplay();

// Has the two players change ports; nothing while netplay does not run.
void netplay_flip_users();

// The core's callbacks while two players are connected. Frames that are run again after a wrong
// prediction are not seen or heard, and do not poll the input devices.
void video_frame_net(const void *data, unsigned width, unsigned height, size_t pitch);
void audio_sample_net(int16_t left, int16_t right);
size_t audio_sample_batch_net(const int16_t *data, size_t frames);
void input_poll_net();
int16_t input_state_net(unsigned port, unsigned device, unsigned index, unsigned id);

// The core's input callback on a host that is watched, and on a spectator.
int16_t input_state_spectate(unsigned port, unsigned device, unsigned index, unsigned id);
int16_t input_state_spectate_client(unsigned port, unsigned device, unsigned index, unsigned id);
