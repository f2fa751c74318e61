// The frontend's log: printf-style lines on standard error or in a file.
//
// Every level, errors included, is silent unless verbosity is on; a silent call costs one flag
// test and does not evaluate its arguments. Callers end their texts with "\n" themselves.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string>

/// The address of the verbosity flag, which is off at start.
inline bool *zelto_main_verbosity()
{
    static constinit bool verbose = false;
    return &verbose;
}

/// Whether errors are being remembered; only the two functions below change it.
inline constinit std::atomic<bool> log_remembers_errors = false;

/// Starts remembering the latest `KESTA_ERR`, even without verbosity, so that a start that fails
/// can name its cause.
void zelto_main_clear_last_error();

/// Stops remembering, and gives that text; empty when there was no error.
std::string zelto_main_last_error();

/// Sends the log to the file at `path`, created or truncated. With a null `path`, or when the file
/// cannot be opened, the log goes to standard error.
void zelto_main_log_file_init(const char *path);

/// Closes the log file, if there is one; later lines go to standard error.
void zelto_main_log_file_deinit();

/// The stream that the log goes to; never null.
FILE *zelto_main_log_file();

/// Whether the user sees the log on standard error.
inline bool log_reaches_stderr()
{
    return *zelto_main_verbosity() && zelto_main_log_file() == stderr;
}

/// Write one line whatever the verbosity; use the macros below. A null `tag` means "[INFO]".
[[gnu::cold, gnu::format(printf, 2, 3)]] void log_line(const char *tag, const char *format, ...);
[[gnu::cold, gnu::format(printf, 2, 0)]] void log_line_v(const char *tag, const char *format,
                                                         va_list arguments);

/// A line that the user sees at any verbosity: something is off, and the text says why. On standard
/// error as it stands, and in the log as a warning when verbosity is on.
[[gnu::cold, gnu::format(printf, 1, 2)]] void kesta_notice(const char *format, ...);

/// Remembers an error, and writes it when verbosity is on.
[[gnu::cold, gnu::format(printf, 1, 2)]] void log_error(const char *format, ...);

#define KESTA_IF_VERBOSE(call) (*zelto_main_verbosity() ? (call) : void())

#define KESTA_LOG(...) KESTA_IF_VERBOSE(log_line("[INFO]", __VA_ARGS__))
#define KESTA_WARN(...) KESTA_IF_VERBOSE(log_line("[WARN]", __VA_ARGS__))
#define KESTA_ERR(...)                                                                             \
    (*zelto_main_verbosity() || log_remembers_errors ? log_error(__VA_ARGS__) : void())
/// For listings.
#define KESTA_LOG_OUTPUT KESTA_LOG

/// With the caller's own tag and a `va_list`. The tag alone tells the level.
#define KESTA_LOG_V(tag, format, arguments) KESTA_IF_VERBOSE(log_line_v(tag, format, arguments))
#define KESTA_LOG_OUTPUT_V KESTA_LOG_V
#define KESTA_WARN_V KESTA_LOG_V
#define KESTA_ERR_V KESTA_LOG_V
