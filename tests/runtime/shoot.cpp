// The frontend with its usual command line, which runs two frames, takes a screenshot and ends.

#include "frontend/frontend.h"
#include "frontend/frontend_driver.h"
#include "runtime/command_event.h"
#include "runtime/content.h"
#include "runtime/kesta.h"
#include "runtime/runloop.h"

int main(int argc, char **argv)
{
    kesta_ctl(KESTA_CTL_PREINIT);
    frontend_driver_init_first(nullptr);
    kesta_ctl(KESTA_CTL_INIT);
    content_ctx_info_t start = {argc, argv, nullptr, frontend_driver_environment_get_ptr()};
    if (!content_ctl(CONTENT_CTL_LOAD, &start))
        return EXIT_FAILURE;

    unsigned sleep_ms = 0;
    runloop_iterate(&sleep_ms);
    runloop_iterate(&sleep_ms);
    const bool taken = event_cmd_ctl(EVENT_CMD_TAKE_SCREENSHOT);
    main_exit(nullptr);
    return taken ? EXIT_SUCCESS : EXIT_FAILURE;
}
