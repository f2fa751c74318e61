#include "frontend/frontend_driver.h"

const frontend_ctx_driver_t frontend_ctx_null = {.ident = "null"};

namespace {

const frontend_ctx_driver_t *current = nullptr;

// The null driver stands in while none is current, so that callers test only for the operation.
const frontend_ctx_driver_t &platform()
{
    return current ? *current : frontend_ctx_null;
}

template <typename Operation, typename... Arguments>
void call_if_present(Operation operation, const Arguments &...arguments)
{
    if (operation)
        operation(arguments...);
}

} // namespace

void frontend_driver_init_first(void *args)
{
    current = &frontend_ctx_linux;
    call_if_present(current->init, args);
}

bool frontend_driver_is_inited()
{
    return current != nullptr;
}

const frontend_ctx_driver_t *frontend_get_ptr()
{
    return current;
}

void frontend_driver_deinit(void *args)
{
    call_if_present(platform().deinit, args);
}

void frontend_driver_free()
{
    current = nullptr;
}

environment_get_t frontend_driver_environment_get_ptr()
{
    return platform().environment_get;
}

void frontend_driver_process_args(int *argc, char *argv[])
{
    call_if_present(platform().process_args, argc, argv);
}

void frontend_driver_content_loaded()
{
    call_if_present(platform().content_loaded);
}

void frontend_driver_shutdown(bool unmount)
{
    call_if_present(platform().shutdown, unmount);
}

bool frontend_driver_has_fork()
{
    return platform().set_fork != nullptr;
}

bool frontend_driver_set_fork(frontend_fork mode)
{
    return frontend_driver_has_fork() && platform().set_fork(mode);
}

void frontend_driver_exitspawn(const std::string &core_path)
{
    call_if_present(platform().exitspawn, core_path);
}

int frontend_driver_parse_drive_list(file_list_t *list)
{
    return platform().parse_drive_list ? platform().parse_drive_list(list) : -1;
}

bool frontend_driver_has_get_video_driver_func()
{
    return platform().get_video_driver != nullptr;
}

const video_driver_t *frontend_driver_get_video_driver()
{
    return frontend_driver_has_get_video_driver_func() ? platform().get_video_driver() : nullptr;
}
