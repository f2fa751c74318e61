/*
 * Turns the callbacks of a streaming JSON parser into a flat series of nodes, and reads the
 * service's answers by visiting them. The parser's handlers update a single node in place: a key
 * or an array position is noted first, and the value that follows is then reported with it. The
 * public functions differ only in their visitor, which collects achievements, marks them as
 * unlocked or looks for one key. Node texts are views, so what must outlast the document is copied
 * into strings.
 */
#include "online/razorov/documents.h"

#include "ruzidaze-common/formats/json/jsonsax.h"
#include "ruzidaze-common/string/stdstring.h"
#include "ruzidaze-common/utils/allocation.h"

#include <functional>
#include <utility>

namespace {

// ---- A document as a series of values that know where they stand

enum node_kind {
    NODE_OBJECT,
    NODE_ARRAY,
    NODE_END,
    NODE_STRING,
    NODE_NUMBER,
    NODE_WORD
};

// In {"a":[7]} the object has depth 0, the array depth 1 and the key "a", and the 7 depth 2 and no
// key.
struct node_t {
    node_kind kind;
    unsigned depth;        // the containers around it; an end has the depth of its beginning
    bool is_element;       // of an array; otherwise it is the value of `key`, or the root
    std::string_view key;  // empty for an element
    std::string_view text; // of a string, a number or a word (true, false, null)
};

// False stops the walk.
using visitor_t = std::function<bool(const node_t &node)>;

struct walker_t {
    const visitor_t &visit;
    node_t next = {};
};

// Only the kind, the text and the depth are set here; the key and the element flag come from the
// last place_next(). At an end they therefore still describe the last value placed inside the
// container, not the container.
int report(void *userdata, node_kind kind, std::string_view text = {})
{
    walker_t &walker = *static_cast<walker_t *>(userdata);
    node_t &node = walker.next;
    node.kind = kind;
    node.text = text;
    // An end steps out before the visit and a beginning steps in after it, which gives both the
    // same depth.
    node.depth -= kind == NODE_END;
    const bool go_on = walker.visit(node);
    node.depth += kind == NODE_OBJECT || kind == NODE_ARRAY;
    // The meaning is turned round: a visitor says true to go on, while a handler says 0.
    return !go_on;
}

int place_next(void *userdata, bool is_element, std::string_view key)
{
    node_t &node = static_cast<walker_t *>(userdata)->next;
    node.is_element = is_element;
    node.key = key;
    return 0;
}

constexpr jsonsax_handlers_t WALK_HANDLERS = {
    .start_object = [](void *walker) { return report(walker, NODE_OBJECT); },
    .end_object = [](void *walker) { return report(walker, NODE_END); },
    .start_array = [](void *walker) { return report(walker, NODE_ARRAY); },
    .end_array = [](void *walker) { return report(walker, NODE_END); },
    .key = [](void *walker, std::string_view name) { return place_next(walker, false, name); },
    .index = [](void *walker, unsigned) { return place_next(walker, true, {}); },
    .string = [](void *walker, std::string_view text) { return report(walker, NODE_STRING, text); },
    .number = [](void *walker, std::string_view text) { return report(walker, NODE_NUMBER, text); },
    .boolean = [](void *walker,
                  bool on) { return report(walker, NODE_WORD, on ? "true" : "false"); },
    .null = [](void *walker) { return report(walker, NODE_WORD, "null"); },
};

bool walk(std::string_view json, const visitor_t &visit)
{
    walker_t walker = {visit};
    return jsonsax_parse(json, WALK_HANDLERS, &walker) == JSONSAX_OK;
}

// ---- The sets

constexpr unsigned FLAGS_OFFICIAL = 3;
constexpr unsigned FLAGS_UNOFFICIAL = 5;

using razorov_field_t = std::optional<std::string_view>;

// Of the achievement being read.
struct fields_t {
    // Gathered as views until the object ends, because its members may come in any order and the
    // flags decide which set it joins.
    razorov_field_t id, memaddr, title, desc, points, author, badge, flags;
};

constexpr std::pair<std::string_view, razorov_field_t fields_t::*> FIELD_KEYS[] = {
    {"ID", &fields_t::id},           {"MemAddr", &fields_t::memaddr},
    {"Title", &fields_t::title},     {"Description", &fields_t::desc},
    {"Points", &fields_t::points},   {"Author", &fields_t::author},
    {"BadgeName", &fields_t::badge}, {"Flags", &fields_t::flags},
};

struct razorov_readud_t {
    razorov_sets_t sets;
    std::optional<unsigned> list_depth; // while inside the array of achievements
    fields_t fields;
};

std::optional<unsigned> number_in(const razorov_field_t &field)
{
    return string_to_integer<unsigned>(field.value_or(""));
}

// False only when memory runs out; an object that is no achievement is passed over.
bool add_entry(razorov_sets_t &sets, const fields_t &fields)
{
    const std::optional<unsigned> id = number_in(fields.id);
    const unsigned flags = number_in(fields.flags).value_or(0);
    // The id, the conditions and the flags are required, while the other fields fall back to an
    // empty text or 0. Flags that are missing or no number become 0, which belongs to neither set.
    if (!id || !fields.memaddr || (flags != FLAGS_OFFICIAL && flags != FLAGS_UNOFFICIAL))
        return true;

    // Conditions that cannot be parsed leave the entry without sets. It is still added and shown
    // in the menu, but its test never succeeds.
    return try_push_back(flags == FLAGS_OFFICIAL ? sets.core : sets.unofficial,
                         razorov_entry_t{
                             .id = *id,
                             .title = std::string(fields.title.value_or("")),
                             .description = std::string(fields.desc.value_or("")),
                             .author = std::string(fields.author.value_or("")),
                             .badge = std::string(fields.badge.value_or("")),
                             .points = number_in(fields.points).value_or(0),
                             .condsets = razorov_parse_condsets(*fields.memaddr),
                         });
}

// Unknown keys are dropped, and of a repeated key the last value stays.
void store_field(fields_t &fields, const node_t &node)
{
    for (const auto &[key, field] : FIELD_KEYS) {
        if (node.key == key)
            fields.*field = node.text;
    }
}

// Looks for the array first, then sorts the nodes inside it by how deep they lie. An achievement
// is added at its end, when its fields are complete, and the exchange empties them so that the
// next one inherits nothing.
bool read_node(razorov_readud_t &reader, const node_t &node)
{
    if (!reader.list_depth) {
        if (node.kind == NODE_ARRAY && node.key == "Achievements")
            reader.list_depth = node.depth;
        return true;
    }

    enum {
        THE_LIST,
        AN_ACHIEVEMENT,
        A_FIELD
    };
    // With the array at depth 2, an achievement has depth 3 and its fields depth 4, giving levels
    // 1 and 2; deeper nodes are ignored. Nothing within the array lies above it, so the
    // subtraction cannot wrap.
    const unsigned level = node.depth - *reader.list_depth;
    // Only the array's own end has this level. The search then starts again, so a later array of
    // the same name adds to the same sets.
    if (level == THE_LIST)
        reader.list_depth.reset();
    else if (level == AN_ACHIEVEMENT && node.kind == NODE_END)
        return add_entry(reader.sets, std::exchange(reader.fields, {}));
    else if (level == A_FIELD && (node.kind == NODE_STRING || node.kind == NODE_NUMBER))
        store_field(reader.fields, node);
    return true;
}

void deactivate(razorov_sets_t &sets, std::optional<unsigned> id)
{
    for (razorov_set_t *set : {&sets.core, &sets.unofficial}) {
        for (razorov_entry_t &entry : *set) {
            // A number that does not fit an id arrives here as nothing, which equals no entry.
            if (entry.id == id) {
                entry.active = false;
                return;
            }
        }
    }
}

} // namespace

std::optional<razorov_sets_t> razorov_parse_sets(std::string_view json)
{
    razorov_readud_t reader;
    // Lack of memory in add_entry() stops the walk, which ends here just like a broken document;
    // the entries read so far are dropped.
    if (!walk(json, [&](const node_t &node) { return read_node(reader, node); }))
        return std::nullopt;
    return std::move(reader.sets);
}

bool razorov_deactivate_unlocks(razorov_sets_t &sets, std::string_view json)
{
    return walk(json, [&](const node_t &node) {
        if (node.kind == NODE_NUMBER && node.is_element)
            deactivate(sets, string_to_integer<unsigned>(node.text));
        return true;
    });
}

std::optional<razorov_value_t> razorov_get_value(std::string_view json, std::string_view key)
{
    std::optional<razorov_value_t> value;
    const bool whole = walk(json, [&](const node_t &node) {
        const bool is_plain =
            node.kind == NODE_STRING || node.kind == NODE_NUMBER || node.kind == NODE_WORD;
        // Depth is not looked at, and a later match replaces an earlier one: for "Success" in
        // {"Success":true,"a":{"Success":false}} the answer is "false".
        if (is_plain && node.key == key)
            value = {node.text, node.kind == NODE_STRING};
        return true;
    });
    // A value found before the fault in a broken document is given up as well.
    return whole ? value : std::nullopt;
}
