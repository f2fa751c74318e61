/*
 * Holds the one global record, made at the first call.
 */
#include "runtime/global.h"

global_t *global_get_ptr()
{
    static global_t global;
    return &global;
}
