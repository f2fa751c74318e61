// The message tables of the languages that have one. Each answers "null" for a key that it lacks.
#pragma once

#include "intl/msg_keys.h"
#include "intl/text_table.h"

const char *msg_hash_to_str_us(uint32_t hash);
const char *msg_hash_to_str_es(uint32_t hash);
const char *msg_hash_to_str_pl(uint32_t hash);
const char *msg_hash_to_str_pt(uint32_t hash);
