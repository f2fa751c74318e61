#include "ruzidaze-common/vthreads/ssem.h"

void ssem_wait(ssem_t &semaphore)
{
    const slock_guard guard(semaphore.mutex);
    while (semaphore.value == 0)
        scond_wait(semaphore.cond, semaphore.mutex);
    semaphore.value--;
}

bool ssem_wait_timeout(ssem_t &semaphore, int64_t timeout_us)
{
    const slock_guard guard(semaphore.mutex);
    if (semaphore.value == 0)
        scond_wait_timeout(semaphore.cond, semaphore.mutex, timeout_us);
    if (semaphore.value == 0)
        return false;
    semaphore.value--;
    return true;
}

void ssem_signal(ssem_t &semaphore)
{
    const slock_guard guard(semaphore.mutex);
    semaphore.value++;
    scond_signal(semaphore.cond);
}
