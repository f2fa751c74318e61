// The frontend with the test core, played from the file "script": one little-endian 64-bit set of
// binds for each pass of the main loop in which the core runs, and nothing held after that. It
// prints how often the core ran, replays included.

#include "frontend/frontend.h"
#include "input/input_driver.h"
#include "runtime/runloop.h"
#include "ruzidaze-common/utils/byte_order.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <utility>

namespace {

zelto_input_t held;
unsigned core_runs;

int16_t scripted_state(void *, const input_bind_tables *, unsigned port, unsigned device, unsigned,
                       unsigned id)
{
    return port == 0 && device == ZELTO_DEVICE_JOYPAD && input_has(held, id);
}

} // namespace

extern "C" void __real_zelto_run();
extern "C" void __wrap_zelto_run()
{
    ++core_runs;
    __real_zelto_run();
}

int main(int argc, char **argv)
{
    if (!main_start(argc, argv, nullptr))
        return EXIT_FAILURE;
    input_driver_t scripted = input_null;
    scripted.input_state = scripted_state;
    scripted.key_pressed = [](void *, unsigned id) { return input_has(held, id); };
    *input_get_double_ptr() = &scripted;
    input_driver_ctl(KESTA_INPUT_CTL_UNSET_FLUSHING_INPUT);

    std::ifstream script("script", std::ios::binary);
    for (int answer = 0, runs = -1; answer != -1;) {
        // A host that waits for its player runs no frames, and holds on to the first binds.
        if (std::exchange(runs, core_runs) != int(core_runs)) {
            char binds[sizeof held];
            held = script.read(binds, sizeof binds) ? load_le64(binds) : 0;
        }
        unsigned sleep_ms = 0;
        answer = runloop_iterate(&sleep_ms);
        runloop_sleep(sleep_ms);
    }
    main_exit(nullptr);
    std::printf("The core ran %u times.\n", core_runs);
}
