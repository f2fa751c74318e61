// A counting semaphore.
#pragma once

#include "ruzidaze-common/vthreads/vthreads.h"

struct ssem_t {
    explicit ssem_t(unsigned initial = 0) : value(initial) {}

    unsigned value;
    slock_t mutex;
    scond_t cond;
};

// Takes one unit, waiting while there is none.
void ssem_wait(ssem_t &semaphore);

// The same, but gives up when the time runs out, and sometimes earlier. True if it took a unit.
bool ssem_wait_timeout(ssem_t &semaphore, int64_t timeout_us);

// Gives one unit.
void ssem_signal(ssem_t &semaphore);
