// The network remote pad: the buttons and sticks of each enabled user, received over UDP.
#pragma once

#include <cstdint>

struct kesta_remote_t;

// Listens on `base_port` plus the user's index. Null when it cannot be brought up.
kesta_remote_t *kesta_remote_new(uint16_t base_port);
void kesta_remote_free(kesta_remote_t *remote);

// Takes in what has arrived.
void kesta_remote_poll(kesta_remote_t *remote);

// Whether a user holds a bind remotely.
bool input_remote_key_pressed(unsigned id, unsigned port);

// Merges the remote state into the answer to one of the core's queries.
void input_state_remote(int16_t &result, unsigned port, unsigned device, unsigned index,
                        unsigned id);
