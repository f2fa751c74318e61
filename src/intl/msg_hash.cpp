#include "intl/msg_hash.h"

#include "frontend/program_traits.h"
#include "intl/msg_tables.h"

const char *msg_hash_to_str(uint32_t key)
{
    if (key == MSG_HARDCORE_MODE_ENABLED && !program_traits.has_hardcore_mode)
        return TEXT_MISSING;
    return msg_hash_to_str_us(key);
}
