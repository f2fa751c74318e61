// Nothing but compiled code, for bench/recompiler. From main() on it also runs as a Linux program.
#include "workload.h"

static volatile uint32_t result;

int main(void)
{
    for (uint32_t seed = 0; seed < 20; ++seed)
        result = run_workload(seed);

    // To Linux this is exit(0); to our BIOS, a call that does nothing.
    __asm__ volatile("movs r0, #0\n movs r7, #1\n swi 0" ::: "r0", "r1", "r2", "r3", "r12", "cc");
    return 0;
}
