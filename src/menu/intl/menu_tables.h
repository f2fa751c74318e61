// The menu's tables, for each language that has them. A text table answers "null" for a key that
// it lacks; a help table answers 0 when it has the key, and -1 otherwise.
#pragma once

#include "menu/intl/help_table.h"
#include "menu/intl/menu_keys.h"

const char *menu_hash_to_str_us_label(uint32_t hash);
const char *menu_hash_to_str_us(uint32_t hash);
int menu_hash_get_help_us(uint32_t hash, std::span<char> buffer);

const char *menu_hash_to_str_de(uint32_t hash);
const char *menu_hash_to_str_es(uint32_t hash);
const char *menu_hash_to_str_fr(uint32_t hash);
const char *menu_hash_to_str_it(uint32_t hash);
const char *menu_hash_to_str_nl(uint32_t hash);
const char *menu_hash_to_str_pl(uint32_t hash);
const char *menu_hash_to_str_pt(uint32_t hash);

int menu_hash_get_help_de(uint32_t hash, std::span<char> buffer);
int menu_hash_get_help_es(uint32_t hash, std::span<char> buffer);
int menu_hash_get_help_it(uint32_t hash, std::span<char> buffer);
int menu_hash_get_help_nl(uint32_t hash, std::span<char> buffer);
int menu_hash_get_help_pt(uint32_t hash, std::span<char> buffer);
