// The network remote pad: each enabled user's binds, received over UDP as a decimal number whose
// bit n is bind n. A datagram holds them for one poll. There are no remote sticks.
#pragma once

#include "input/input_binds.h"

#include <cstdint>
#include <string_view>

struct kesta_remote_t;

// Listens on `base_port` plus the user's index. Null when it cannot be brought up.
kesta_remote_t *kesta_remote_new(uint16_t base_port);
void kesta_remote_free(kesta_remote_t *remote);

// Takes one datagram for each user; a user without one holds nothing.
void kesta_remote_poll(kesta_remote_t *remote);

// The binds that a datagram holds. Only its first seven bytes count.
zelto_input_t kesta_remote_parse(std::string_view datagram);

// Whether a user holds a bind remotely.
bool input_remote_key_pressed(unsigned id, unsigned port);

// Merges the remote state into the answer to one of the core's queries.
void input_state_remote(int16_t &result, unsigned port, unsigned device, unsigned index,
                        unsigned id);
