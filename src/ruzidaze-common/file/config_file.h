// The one syntax of all text configuration:
//
//     #include "other.cfg"
//     key = "a value"   # a comment
//
// A key needs a blank before its '='. An empty value gives no entry, and there is no escape for a
// double quote. Of the lines that set a key, the last in reading order holds, an included file's
// lines being read where its include line stands. A file read for update is written back line for
// line: what is not changed stays as it was written, comments, lines not understood and the lines
// that a later one overrides among them.
#pragma once

#include "ruzidaze-common/file/file_replace.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Where a line was read: the file, shared by its lines, and the line's number counted from 1. A
// line that was not read from a file has no origin.
struct config_origin {
    std::shared_ptr<const std::string> file;
    unsigned line = 0;
};

struct config_entry {
    std::string key; // empty for a line that gives no entry, and once the entry has been unset
    std::string value;
    bool readonly = false; // came from an included file, and is not written
    bool blank = false;    // "key = """: left empty on purpose, so that lookups find nothing
    config_origin origin = {};
    // Of a file read for update: the line as it was read, written back as it is while the value
    // is the one read from it.
    bool kept = false;
    std::string line = {};
    std::string value_read = {};
};

// A line that gives no entry, though it is neither blank nor a comment, such as one without '='.
struct config_rejected_line {
    config_origin origin;
    std::string text;
};

// A line that sets a key which an earlier line, of its file or of another, has set already.
struct config_repeated_line {
    config_origin origin;
    std::string key;
    config_origin earlier;
};

struct config_key_hash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const;
};

struct config_file_t {
    std::string path; // empty unless it was read from a file
    std::vector<config_entry> entries;
    std::vector<std::string> includes;          // as written, where they are not kept in place
    std::vector<config_rejected_line> rejected; // of this file and those that it includes
    std::vector<config_repeated_line> repeated; // the same
    // Each key's entry that holds: the last that sets it.
    std::unordered_map<std::string, size_t, config_key_hash, std::equal_to<>> holders;
};

// How config_get_path and config_set_path translate between stored and real paths. The runtime
// installs these at start-up; a null hook copies the path.
struct config_path_hooks {
    std::string (*expand)(std::string_view stored) = nullptr;
    std::string (*abbreviate)(std::string_view real) = nullptr;
};

void config_file_set_path_hooks(config_path_hooks hooks);

// ---- Reading and writing

// Null when the file cannot be read. An empty path gives an empty configuration.
[[nodiscard]] std::unique_ptr<config_file_t> config_file_new(std::string_view path = {});

// For changing keys and writing the file back: every line keeps its place and its text, and a
// missing file gives an empty configuration. Null for a file
// that is there but cannot be read, since writing would lose what it holds.
[[nodiscard]] std::unique_ptr<config_file_t> config_file_new_for_update(std::string_view path);

// Never null. Include lines are ignored, since there is no file to resolve them against.
[[nodiscard]] std::unique_ptr<config_file_t> config_file_new_from_string(std::string_view text);

// Reads another file after this one's lines, so that its entries win every lookup.
bool config_append_file(config_file_t &conf, std::string_view path);

// Replaces the file safely; an empty path is a failure. A value is written up to its first line
// break.
[[nodiscard]] bool config_file_write(const config_file_t &conf, std::string_view path,
                                     file_access permissions = file_access::unchanged);

// The same text to an open stream, such as standard output.
bool config_file_dump(const config_file_t &conf, FILE *stream);

// ---- Lookups. Each is false, and leaves `value` alone, when the key is absent.

bool config_entry_exists(const config_file_t &conf, std::string_view key);
// The entry that lookups of the key use; null when there is none.
const config_entry *config_find_entry(const config_file_t &conf, std::string_view key);
// The line that gives the key an empty value, when that is the last to set it.
const config_entry *config_find_blank(const config_file_t &conf, std::string_view key);
// Either of the two above: the entry that holds the key, blank or not.
const config_entry *config_find_holder(const config_file_t &conf, std::string_view key);
bool config_get_string(const config_file_t &conf, std::string_view key, std::string &value);
bool config_get_path(const config_file_t &conf, std::string_view key, std::string &value);

// Into a fixed buffer; a value that does not fit is cut and gives false.
bool config_get_array(const config_file_t &conf, std::string_view key, std::span<char> value);

// Text that is no number reads as 0. Integers may be decimal, 0x hexadecimal or 0 octal; one that
// does not fit gives false.
bool config_get_double(const config_file_t &conf, std::string_view key, double &value);
bool config_get_float(const config_file_t &conf, std::string_view key, float &value);
bool config_get_int(const config_file_t &conf, std::string_view key, int &value);
bool config_get_uint(const config_file_t &conf, std::string_view key, unsigned &value);
bool config_get_uint64(const config_file_t &conf, std::string_view key, uint64_t &value);
bool config_get_hex(const config_file_t &conf, std::string_view key, unsigned &value);

// False for a value of more than one character.
bool config_get_char(const config_file_t &conf, std::string_view key, char &value);

// False for anything but true, false, 1 and 0, in any case.
bool config_get_bool(const config_file_t &conf, std::string_view key, bool &value);

// The file that the configuration was read from; false when there is none.
bool config_get_config_path(const config_file_t &conf, std::string &path);

// ---- Changes. An included entry is never changed: a new value gets an entry of its own at the
// end, which is written and holds; the value that the included entry holds already changes
// nothing, so that the include keeps its say.

void config_set_string(config_file_t &conf, std::string_view key, std::string_view value);
void config_set_path(config_file_t &conf, std::string_view key, std::string_view path);
void config_set_double(config_file_t &conf, std::string_view key, double value);
void config_set_float(config_file_t &conf, std::string_view key, float value);
void config_set_int(config_file_t &conf, std::string_view key, int value);
void config_set_hex(config_file_t &conf, std::string_view key, unsigned value);
void config_set_uint64(config_file_t &conf, std::string_view key, uint64_t value);
void config_set_char(config_file_t &conf, std::string_view key, char value);
void config_set_bool(config_file_t &conf, std::string_view key, bool value);

// Blanks every entry with the key, so that none is found or written.
void config_unset(config_file_t &conf, std::string_view key);

// ---- Iteration, over included and blanked entries too. A blanked one has a null key and value.

struct config_file_entry {
    const char *key = nullptr;
    const char *value = nullptr;
    std::span<const config_entry> next;
};

bool config_get_entry_list_head(const config_file_t &conf, config_file_entry &cursor);
bool config_get_entry_list_next(config_file_entry &cursor);
