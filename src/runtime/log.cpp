/*
 * Formats the frontend's log lines, writes them to one shared target and keeps the latest error
 * text for a start that fails. Texts are built before `log_lock` is taken; it guards `log_file`
 * and `last_error`. `kesta_notice()` and `log_error()` hand their finished text to `log_line()`,
 * which takes the lock itself, so neither holds it during that call.
 */
#include "runtime/log.h"

#include "ruzidaze-common/string/string_format.h"
#include "ruzidaze-common/vthreads/vthreads.h"

namespace {

// Any thread may log, also while the main thread changes the target.
slock_t log_lock;
FILE *log_file = nullptr;
std::string last_error;

// To be called with `log_lock` held, since another thread may be replacing `log_file`.
FILE *target()
{
    return log_file ? log_file : stderr;
}

// Each call is a line of its own, whether or not its text ends the line.
std::string as_line(std::string text)
{
    if (!text.ends_with('\n'))
        text += '\n';
    return text;
}

} // namespace

void zelto_main_log_file_init(const char *path)
{
    const slock_guard guard(log_lock);
    if (log_file)
        std::fclose(log_file);
    log_file = path ? std::fopen(path, "wb") : nullptr;
}

void zelto_main_log_file_deinit()
{
    zelto_main_log_file_init(nullptr);
}

FILE *zelto_main_log_file()
{
    const slock_guard guard(log_lock);
    return target();
}

void log_line_v(const char *tag, const char *format, va_list arguments)
{
    const std::string text = as_line(string_vformat(format, arguments));
    const slock_guard guard(log_lock);
    std::fprintf(target(), "%s %s :: %s", "Kestavane", tag ? tag : "[INFO]", text.c_str());
    std::fflush(target());
}

void log_line(const char *tag, const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    log_line_v(tag, format, arguments);
    va_end(arguments);
}

void kesta_notice(const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const std::string text = as_line(string_vformat(format, arguments));
    va_end(arguments);

    // Passed through "%s", because a percent sign in the finished text would otherwise be read as
    // a format again.
    KESTA_IF_VERBOSE(log_line("[WARN]", "%s", text.c_str()));
    // With verbosity on and no log file, the line above has already reached standard error.
    if (!log_reaches_stderr()) {
        const slock_guard guard(log_lock);
        std::fputs(text.c_str(), stderr);
        std::fflush(stderr);
    }
}

void log_error(const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const std::string text = string_vformat(format, arguments);
    va_end(arguments);

    KESTA_IF_VERBOSE(log_line("[ERROR]", "%s", text.c_str()));
    const slock_guard guard(log_lock);
    last_error = text;
}

void zelto_main_clear_last_error()
{
    const slock_guard guard(log_lock);
    last_error.clear();
    log_remembers_errors = true;
}

std::string zelto_main_last_error()
{
    const slock_guard guard(log_lock);
    // Only the remembering stops; the text stays, so a second call gives it again.
    log_remembers_errors = false;
    return last_error;
}
