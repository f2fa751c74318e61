// The text is read strictly from left to right, because "S", "P" and "R" begin a set or a condition
// in one place and name a bit in another. Each function takes what it reads off the front of
// `text`.
#include "online/razorov/conditions.h"

#include "ruzidaze-common/string/stdstring.h"
#include "ruzidaze-common/utils/allocation.h"

#include <algorithm>

namespace {

constexpr std::string_view BETWEEN_CONDITIONS = "_ |";
constexpr std::string_view AFTER_A_CONDITION = "_ |SPR";

// In the order of razorov_var_size. A word has no letter.
constexpr std::string_view SIZE_LETTERS[] = {"M", "N", "O", "P", "Q", "R", "S",
                                             "T", "L", "U", "H", "",  "X"};

constexpr std::pair<std::string_view, razorov_cond_op> OPERATORS[] = {
    {"==", RAZOROV_COND_OP_EQUALS},
    {"!=", RAZOROV_COND_OP_NOT_EQUAL_TO},
    {"<=", RAZOROV_COND_OP_LESS_THAN_OR_EQUAL},
    {">=", RAZOROV_COND_OP_GREATER_THAN_OR_EQUAL},
    {"=", RAZOROV_COND_OP_EQUALS},
    {"<", RAZOROV_COND_OP_LESS_THAN},
    {">", RAZOROV_COND_OP_GREATER_THAN},
};

bool take(std::string_view &text, std::string_view word)
{
    const bool found = text.starts_with(word);
    text.remove_prefix(found ? word.size() : 0);
    return found;
}

bool take_noncase(std::string_view &text, std::string_view word)
{
    return string_starts_with_noncase(text, word) && take(text, text.substr(0, word.size()));
}

void skip(std::string_view &text, std::string_view characters)
{
    text.remove_prefix(std::min(text.find_first_not_of(characters), text.size()));
}

bool parse_number(uint32_t &number, std::string_view &text, int base)
{
    skip(text, " ");
    const auto [stop, error] =
        std::from_chars(text.data(), text.data() + text.size(), number, base);
    text.remove_prefix(stop - text.data());
    return error == std::errc();
}

razorov_var_size parse_size(std::string_view &text)
{
    for (size_t size = 0; size < std::size(SIZE_LETTERS); size++) {
        if (!SIZE_LETTERS[size].empty() && take_noncase(text, SIZE_LETTERS[size]))
            return static_cast<razorov_var_size>(size);
    }
    return RAZOROV_VAR_SIZE_SIXTEEN_BITS;
}

bool parse_operand(razorov_var_t &operand, std::string_view &text)
{
    if (take_noncase(text, "d0x"))
        operand.type = RAZOROV_VAR_TYPE_DELTA_MEM;
    else if (take_noncase(text, "0x"))
        operand.type = RAZOROV_VAR_TYPE_ADDRESS;
    else
        return parse_number(operand.value, text, take_noncase(text, "h") ? 16 : 10);

    operand.size = parse_size(text);
    return parse_number(operand.value, text, 16);
}

razorov_cond_op parse_operator(std::string_view &text)
{
    for (const auto &[spelling, op] : OPERATORS) {
        if (take(text, spelling))
            return op;
    }
    return RAZOROV_COND_OP_EQUALS;
}

// "(3)" or ".3.", or nothing.
bool parse_required_hits(uint32_t &hits, std::string_view &text)
{
    if (!take(text, "(") && !take(text, "."))
        return true;
    return parse_number(hits, text, 10) && (take(text, ")") || take(text, "."));
}

bool razorov_parse_cond(razorov_cond_t &cond, std::string_view &text)
{
    if (take(text, "R:"))
        cond.type = RAZOROV_COND_TYPE_RESET_IF;
    else if (take(text, "P:"))
        cond.type = RAZOROV_COND_TYPE_PAUSE_IF;

    if (!parse_operand(cond.source, text))
        return false;
    cond.op = parse_operator(text);
    return parse_operand(cond.target, text) && parse_required_hits(cond.req_hits, text) &&
           (text.empty() || AFTER_A_CONDITION.find(text.front()) != text.npos);
}

// Stops at the end of the text or before the "S" of the next set.
bool parse_condset(razorov_condset_t &set, std::string_view &text)
{
    for (;;) {
        skip(text, BETWEEN_CONDITIONS);
        if (text.empty() || text.starts_with('S'))
            return true;
        razorov_cond_t cond;
        if (!razorov_parse_cond(cond, text) || !try_push_back(set, cond))
            return false;
    }
}

} // namespace

razorov_condsets_t razorov_parse_condsets(std::string_view text)
{
    razorov_condsets_t sets(1);
    if (!parse_condset(sets.front(), text))
        return {};

    // An empty set always holds. The core set may be so, but such an alternative would make the
    // others pointless and is left out.
    while (take(text, "S")) {
        razorov_condset_t alternative;
        if (!parse_condset(alternative, text))
            return {};
        if (!alternative.empty() && !try_push_back(sets, std::move(alternative)))
            return {};
    }
    if (sets.size() == 1 && sets.front().empty())
        return {};
    return sets;
}
