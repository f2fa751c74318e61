// Where a test cartridge leaves its results, for the test to read from EWRAM.
#pragma once

#include <stdint.h>

enum {
    REPORT_ADDRESS = 0x02030000,
};

struct report {
    uint32_t finished;
    uint32_t count;
    uint32_t values[64];
};

#ifdef __arm__
#define REPORT ((volatile struct report *)REPORT_ADDRESS)

static inline void report_value(uint32_t value)
{
    REPORT->values[REPORT->count++] = value;
}
#endif
