#include "ruzidaze-common/vthreads/ssem.h"

void ssem_wait(ssem_t &semaphore)
{
    const slock_guard guard(semaphore.mutex);
    while (semaphore.value == 0)
        scond_wait(semaphore.cond, semaphore.mutex);
    semaphore.value--;
}

void ssem_signal(ssem_t &semaphore)
{
    const slock_guard guard(semaphore.mutex);
    semaphore.value++;
    scond_signal(semaphore.cond);
}
