// Tables of texts by 32-bit key. They are written in UTF-8 and in any order; the compiler sorts
// them and converts them to the code page in which they are stored. A key that occurs twice, or a
// character that the code page lacks, fails the build.
#pragma once

#include "intl/code_page.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

// What every table answers for a key that it does not hold.
inline constexpr char TEXT_MISSING[] = "null";

inline bool text_is_missing(const char *text)
{
    return std::string_view(text) == TEXT_MISSING;
}

struct text_row {
    uint32_t key;
    std::string_view text;
};

using text_finder = const char *(*)(uint32_t key);

namespace text_table_detail {

struct index_entry {
    uint32_t key;
    uint32_t offset;
};

// Never defined: reaching it stops the compiler, with its name as the reason.
void key_occurs_twice();

template <const auto &rows> consteval size_t pool_size()
{
    size_t size = 0;
    for (const text_row &row : rows)
        size += row.text.size() + 1;
    return size;
}

template <const auto &rows, code_page page> consteval auto compile()
{
    struct {
        std::array<index_entry, std::size(rows)> index;
        std::array<char, pool_size<rows>()> pool;
    } table{};

    uint32_t used = 0;
    for (size_t i = 0; i < std::size(rows); ++i) {
        table.index[i] = {rows[i].key, used};
        used += code_page_encode(page, rows[i].text, &table.pool[used]) + 1;
    }
    std::sort(table.index.begin(), table.index.end(),
              [](index_entry a, index_entry b) { return a.key < b.key; });
    for (size_t i = 1; i < table.index.size(); ++i)
        if (table.index[i - 1].key == table.index[i].key)
            key_occurs_twice();
    return table;
}

} // namespace text_table_detail

// The text of `key` in the constant array `rows`, or TEXT_MISSING.
template <const auto &rows, code_page page> const char *text_table_find(uint32_t key)
{
    using namespace text_table_detail;
    static constexpr auto table = compile<rows, page>();
    const auto found =
        std::lower_bound(table.index.begin(), table.index.end(), key,
                         [](index_entry entry, uint32_t k) { return entry.key < k; });
    return found != table.index.end() && found->key == key ? &table.pool[found->offset]
                                                           : TEXT_MISSING;
}

// Asks a language's table, if it has one, and the US English table for what that lacks.
inline const char *text_with_fallback(text_finder translated, text_finder english, uint32_t key)
{
    const char *text = translated ? translated(key) : TEXT_MISSING;
    return text_is_missing(text) ? english(key) : text;
}
