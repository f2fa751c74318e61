// Where voz's nodes rest, and the tweens that take them there.
#include "menu/drivers/voz/voz.h"

#include "menu/drivers/menu_draw.h"
#include "menu/drivers/menu_renderer.h"
#include "menu/drivers/menu_tabbed.h"
#include "menu/menu_entries.h"
#include "menu/menu_navigation.h"
#include "runtime/config/settings.h"

namespace {

// The opacity and the zoom of what is selected, and of the rest.
constexpr float ACTIVE = 1;
constexpr float PASSIVE = 0.5f;

// The sizes below are those in a window of this width.
constexpr unsigned REFERENCE_WIDTH = 1920;
constexpr unsigned PERCENT = 100;

// Nodes further outside the window than this many icons jump, so a long list costs no more tweens.
constexpr int ANIMATED_MARGIN = 10;

// A move of the selection replaces the tweens of the one before.
constexpr int SELECTION_TAG = 1;

float strength(size_t index, size_t current)
{
    return index == current ? ACTIVE : PASSIVE;
}

template <typename Action> void for_each_node(const file_list_t &entries, Action action)
{
    for (size_t i = 0; i < entries.list.size(); ++i) {
        if (voz_node_t *node = voz_entry_node(entries.list[i]))
            action(*node, i);
    }
}

const file_list_t &current_list()
{
    return *menu_entries_get_selection_buf_ptr();
}

bool is_far_above(const voz_handle_t &voz, float y)
{
    return y + voz.margins.screen.top < -ANIMATED_MARGIN * voz.icon.size;
}

bool is_near_window(const voz_handle_t &voz, float y)
{
    return !is_far_above(voz, y) && y + voz.margins.screen.top <=
                                        menu_window_size().height + ANIMATED_MARGIN * voz.icon.size;
}

void slide(const voz_handle_t &voz, voz_node_t &node, float alpha, float label_alpha, float x)
{
    if (is_near_window(voz, node.y)) {
        menu_tabbed_glide(node.alpha, alpha);
        menu_tabbed_glide(node.label_alpha, label_alpha);
        menu_tabbed_glide(node.x, x);
    } else {
        node.alpha = alpha;
        node.label_alpha = label_alpha;
        node.x = x;
    }
}

// How far a screen makes way for a deeper one.
float depth_step(const voz_handle_t &voz)
{
    return 2.0f * voz.icon.size;
}

float category_alpha(const voz_handle_t &voz, size_t category)
{
    if (category == voz.categories.active.idx)
        return ACTIVE;
    return voz.depth == 1 ? PASSIVE : 0;
}

float categories_x(const voz_handle_t &voz)
{
    return voz.categories.selection_ptr * -voz.icon.spacing.horizontal;
}

void measure(voz_handle_t &voz)
{
    const unsigned product = menu_window_size().width * config_get_ptr()->menu.voz_scale_factor;
    const float scale = product * (1.0 / (REFERENCE_WIDTH * PERCENT));
    const int font_size = scale * 32.0;
    voz.icon.size = scale * 128.0;
    menu_display_set(MENU_DISPLAY_CTL_SET_FONT_SIZE, font_size);
    menu_display_set<unsigned>(MENU_DISPLAY_CTL_SET_HEADER_HEIGHT, voz.icon.size);

    voz.boxart_width = scale * 460;
    voz.icon.spacing = {scale * 200, scale * 64};
    voz.margins.screen = {scale * 336, scale * 288};
    voz.margins.title = {scale * 60, scale * 60 + font_size / 3, scale * 60 - font_size / 3};
    voz.margins.label = {scale * 85, font_size / 3.0f};
    voz.margins.setting = {scale * 600};
}

// `direction` is 1 on the way to a deeper screen, -1 on the way back and 0 for a screen built anew.
void open_lists(const voz_handle_t &voz, int direction)
{
    const float offset = direction * depth_step(voz);
    for_each_node(voz.selection_buf_old, [&](voz_node_t &node, size_t i) {
        // Only the entry that was opened stays in sight, and only beside the new list.
        const bool stays = i == voz.selection_ptr_old && direction > 0;
        slide(voz, node, stays ? ACTIVE : 0, 0, -offset);
        if (stays) {
            // It may have been opened while it was still on its way to the selected place.
            menu_tabbed_glide(node.y, voz_item_y(voz, i, i));
            menu_tabbed_glide(node.zoom, ACTIVE);
        }
    });

    const size_t current = menu_navigation_get_selection();
    for_each_node(current_list(), [&](voz_node_t &node, size_t i) {
        if (direction != 0)
            node.label_alpha = 0;
        // On the way back, the icon of the entry that was opened has stayed in sight.
        if (direction > 0 || (direction < 0 && i != current))
            node.alpha = 0;
        node.x = offset;
        node.y = voz_item_y(voz, i, current);
        node.zoom = strength(i, current);
        slide(voz, node, node.zoom, node.zoom, 0);
    });
}

} // namespace

float voz_item_y(const voz_handle_t &voz, size_t index, size_t current)
{
    // The selection sits just below the categories, and earlier entries skip them while they show.
    float rows = static_cast<ptrdiff_t>(index - current);
    if (index < current)
        rows += voz.depth > 1 ? 1.5f : -1;
    else
        rows += index == current ? 3 : 5;
    return rows * voz.icon.spacing.vertical;
}

void voz_node_place(const voz_handle_t &voz, voz_node_t &node, size_t index, size_t current)
{
    node.alpha = node.label_alpha = node.zoom = strength(index, current);
    node.y = voz_item_y(voz, index, current);
}

void voz_node_stop(voz_node_t &node)
{
    float *const subjects[] = {&node.alpha, &node.label_alpha, &node.zoom, &node.x, &node.y};
    menu_animation_ctx_subject_t request = {subjects};
    menu_animation_ctl(MENU_ANIMATION_CTL_KILL_BY_SUBJECT, &request);
}

void voz_layout(voz_handle_t &voz)
{
    measure(voz);
    voz_move_selection(voz, false);
    if (voz.depth == 1)
        return;
    for_each_node(voz.selection_buf_old, [&](voz_node_t &node, size_t i) {
        voz_node_place(voz, node, i, voz.selection_ptr_old);
        node.alpha = i == voz.selection_ptr_old ? ACTIVE : 0;
        node.label_alpha = 0;
        node.x = -depth_step(voz);
    });
}

void voz_place_categories(voz_handle_t &voz)
{
    voz.categories.x_pos = categories_x(voz);
    voz.x = voz.depth > 1 ? -depth_step(voz) : 0;
    voz_toggle_horizontal_list(voz);
}

void voz_toggle_horizontal_list(voz_handle_t &voz)
{
    for (size_t i = 0; i < voz.categories.nodes.size(); ++i) {
        voz.categories.nodes[i].alpha = category_alpha(voz, i);
        voz.categories.nodes[i].zoom = strength(i, voz.categories.active.idx);
    }
}

void voz_move_selection(voz_handle_t &voz, bool allow_animations)
{
    menu_animation_ctx_tag_t tag = {SELECTION_TAG};
    menu_animation_ctl(MENU_ANIMATION_CTL_KILL_BY_TAG, &tag);

    const size_t current = menu_navigation_get_selection();
    size_t scrolled_off = 0;
    for_each_node(current_list(), [&](voz_node_t &node, size_t i) {
        const float y = voz_item_y(voz, i, current);
        scrolled_off += is_far_above(voz, y);
        if (!allow_animations || !is_near_window(voz, y)) {
            voz_node_place(voz, node, i, current);
            return;
        }
        for (float *subject : {&node.alpha, &node.label_alpha, &node.zoom})
            menu_tabbed_glide(*subject, strength(i, current), SELECTION_TAG);
        menu_tabbed_glide(node.y, y, SELECTION_TAG);
    });
    menu_renderer_set_first_row(scrolled_off);
}

void voz_list_open(voz_handle_t &voz)
{
    voz.depth = menu_entries_get_stack_size();
    for (size_t i = 0; i < voz.categories.nodes.size(); ++i)
        menu_tabbed_glide(voz.categories.nodes[i].alpha, category_alpha(voz, i));

    open_lists(voz, (voz.depth > voz.old_depth) - (voz.depth < voz.old_depth));
    voz.old_depth = voz.depth;
    menu_renderer_set_first_row(0);

    menu_tabbed_glide(voz.x, (1 - voz.depth) * depth_step(voz));
    if (voz.depth <= 2)
        menu_tabbed_glide(voz.textures.arrow.alpha, voz.depth == 2 ? ACTIVE : 0);
}

void voz_list_switch(voz_handle_t &voz)
{
    auto &categories = voz.categories;
    const int direction = categories.selection_ptr > categories.selection_ptr_old ? 1 : -1;
    categories.active.idx = categories.active.idx_old = categories.selection_ptr;
    for (size_t i = 0; i < categories.nodes.size(); ++i) {
        menu_tabbed_glide(categories.nodes[i].alpha, strength(i, categories.active.idx));
        menu_tabbed_glide(categories.nodes[i].zoom, strength(i, categories.active.idx));
    }
    menu_tabbed_glide(categories.x_pos, categories_x(voz));

    const float offset = direction * voz.icon.spacing.horizontal;
    for_each_node(voz.selection_buf_old,
                  [&](voz_node_t &node, size_t) { slide(voz, node, 0, 0, -offset); });

    const size_t current = menu_navigation_get_selection();
    for_each_node(current_list(), [&](voz_node_t &node, size_t i) {
        voz_node_place(voz, node, i, current); // sorting has taken the nodes along
        node.alpha = node.label_alpha = 0;
        node.x = offset;
        slide(voz, node, node.zoom, node.zoom, 0);
    });
    menu_renderer_set_first_row(0);
}
