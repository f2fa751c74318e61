/*
 * Changes the menu's stack, display size and lists on behalf of tabbed renderers, and draws
 * nothing itself. No state is kept here: a tab change rewrites the lowest stack entry in place,
 * and a glide runs on in the menu's animations after the call has returned.
 */
#include "menu/drivers/menu_tabbed.h"

#include "menu/drivers/menu_draw.h"
#include "menu/menu_entries.h"
#include "menu/menu_hash.h"
#include "menu/screens/screens.h"

#include <algorithm>

namespace {

constexpr float GLIDE_FRAMES = 10;

constexpr std::string_view ON_VALUES[] = {"enabled", "on", "ON"};
constexpr std::string_view OFF_VALUES[] = {"disabled", "off", "OFF"};
constexpr std::string_view KIND_VALUES[] = {"...",    "(COMP)", "(CORE)",  "(RDB)",   "(CURSOR)",
                                            "(FILE)", "(DIR)",  "(MUSIC)", "(IMAGE)", "(MOVIE)"};

bool is_among(std::span<const std::string_view> values, std::string_view value)
{
    return std::ranges::find(values, value) != values.end();
}

} // namespace

void menu_tabbed_set_screen(const menu_tab_screen &screen)
{
    file_list_t *stack = menu_entries_get_menu_stack_ptr();
    if (!stack || stack->list.empty())
        return;
    stack->list.front().label = menu_hash_to_str(screen.label);
    stack->list.front().type = screen.type;
}

void menu_tabbed_fit_display()
{
    const menu_size window = menu_window_size();
    menu_display_set<unsigned>(MENU_DISPLAY_CTL_SET_WIDTH, window.width);
    menu_display_set<unsigned>(MENU_DISPLAY_CTL_SET_HEIGHT, window.height);
}

size_t menu_tabbed_neighbour(size_t tab, size_t tabs, menu_action action)
{
    // Adding `tabs` - 1 steps left without going below zero in an unsigned type: of 3 tabs, left
    // of 0 is (0 + 2) % 3 = 2. `tabs` must not be 0.
    return (tab + (action == MENU_ACTION_LEFT ? tabs - 1 : 1)) % tabs;
}

void menu_tabbed_build_main_menu(menu_displaylist_info_t &info,
                                 std::span<const std::string_view> actions)
{
    // Without this a rebuild would append to the old rows.
    menu_entries_ctl(MENU_ENTRIES_CTL_CLEAR, info.list);
    screen_push_main_menu(info, actions);
    info.need_push = true;
}

menu_value_look menu_tabbed_value_look(std::string_view value, uintptr_t on_icon,
                                       uintptr_t off_icon)
{
    // The match is exact. "ON" with an icon of 7 gives {7, false}, with an icon of 0 {0, true};
    // "(DIR)" gives {0, false} and "42" {0, true}.
    if (is_among(ON_VALUES, value))
        return {on_icon, !on_icon};
    if (is_among(OFF_VALUES, value))
        return {off_icon, !off_icon};
    return {0, !is_among(KIND_VALUES, value)};
}

void menu_tabbed_glide(float &subject, float target, int tag)
{
    // The float is changed through its address in later frames, so it must outlive the animation.
    menu_animation_push({.duration = GLIDE_FRAMES,
                         .target_value = target,
                         .subject = &subject,
                         .easing_enum = EASING_IN_OUT_QUAD,
                         .tag = tag});
}
