/*
 * Moves floats towards their targets over a span of frames, and shortens or scrolls text that is
 * too wide. A push stores a tween in a shared list, and each update advances the live ones, writes
 * through their pointers and runs the callbacks of those that finish. The time step must be
 * refreshed before an advance, which reuses the last one measured. One shared flag gathers signs
 * of motion from tweens, scrolling text and the clock, and stays set until a caller clears it.
 */
#include "menu/menu_animation.h"

#include "runtime/config/settings.h"
#include "runtime/dispatch.h"
#include "runtime/performance.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int64_t SECOND = 1'000'000;
// Together the two limits keep a step between a quarter of a 60 Hz frame and four frames, so a
// long stall cannot make tweens jump to their end.
constexpr float SHORTEST_DELTA = SECOND / 240.0;
constexpr float LONGEST_DELTA = SECOND / 15.0;
constexpr double FRAMES_PER_MICROSECOND = 60.0 / SECOND;

constexpr std::string_view ELLIPSIS = "...";
constexpr uint64_t TICKER_PAUSE = 2; // in steps, at either end

struct tween {
    bool alive = false;
    float duration = 0;
    float running_since = 0;
    float initial_value = 0;
    float target_value = 0;
    // Not owned: the float must outlive the tween, or the tween must be killed first.
    float *subject = nullptr;
    int tag = MENU_ANIMATION_NO_TAG;
    easing_cb easing = nullptr;
    tween_cb cb = nullptr;
};

struct menu_animation_t {
    std::vector<tween> list;
    size_t first_dead = 0; // the one slot that a push tries to reuse
};

menu_animation_t anim;
int64_t old_time;
float delta_time;
bool animation_is_active;
int64_t last_clock_update;

// Drops tweens where they stand, without callbacks or a final write to their subjects. The active
// flag and the clock's timestamp survive.
void deinit()
{
    anim = {};
    old_time = 0;
    delta_time = 0;
}

void update_time()
{
    const int64_t now = zelto_get_time_usec();
    delta_time = std::clamp<float>(now - old_time, SHORTEST_DELTA, LONGEST_DELTA);
    old_time = now;

    if (now - last_clock_update > SECOND && config_get_ptr()->menu.timedate_enable) {
        last_clock_update = now;
        animation_is_active = true;
    }
}

float to_frames(float microseconds)
{
    return microseconds * FRAMES_PER_MICROSECOND;
}

// The slot stays in the list, so indexes held by a running update remain valid.
void end_tween(size_t slot)
{
    anim.list[slot].alive = false;
    anim.first_dead = std::min(anim.first_dead, slot);
}

void advance_tween(size_t slot, float frames)
{
    tween &moving = anim.list[slot];
    moving.running_since += frames;
    if (moving.running_since < moving.duration) {
        *moving.subject =
            moving.easing(moving.running_since, moving.initial_value,
                          moving.target_value - moving.initial_value, moving.duration);
        return;
    }
    *moving.subject = moving.target_value;
    // Writing the exact target and freeing the slot come before the callback, which can therefore
    // push a follow-up on the same subject.
    end_tween(slot);
    if (moving.cb)
        moving.cb();
}

// The size is read again on each pass, so a tween appended by a callback already advances in this
// update, while one placed in an earlier slot waits for the next.
bool update(float frames)
{
    // A callback may push, and so move the list or fill a slot that has been passed.
    for (size_t slot = 0; slot < anim.list.size(); slot++) {
        if (anim.list[slot].alive)
            advance_tween(slot, frames);
    }
    if (std::ranges::any_of(anim.list, &tween::alive)) {
        animation_is_active = true;
        return true;
    }
    anim.list.clear();
    anim.first_dead = 0;
    return false;
}

template <typename Matches> void kill_tweens(Matches matches)
{
    for (size_t slot = 0; slot < anim.list.size(); slot++) {
        if (matches(anim.list[slot]))
            end_tween(slot);
    }
}

bool kill_by_tag(const menu_animation_ctx_tag_t &tag)
{
    // Untagged tweens share this value, so matching it would end them all.
    if (tag.id == MENU_ANIMATION_NO_TAG)
        return false;
    kill_tweens([&](const tween &candidate) { return candidate.tag == tag.id; });
    return true;
}

void kill_by_subject(const menu_animation_ctx_subject_t &subjects)
{
    kill_tweens([&](const tween &candidate) {
        return candidate.alive && std::ranges::count(subjects.data, candidate.subject) > 0;
    });
}

tween &take_slot()
{
    // If slots 1 and 3 are dead, a push takes 1 and moves the mark to 2; with 2 alive, the next
    // push appends although 3 is free.
    if (anim.first_dead < anim.list.size() && !anim.list[anim.first_dead].alive)
        return anim.list[anim.first_dead++];
    return anim.list.emplace_back();
}

// Rests, moves to `excess`, rests and moves back.
size_t ticker_offset(uint64_t step, uint64_t excess)
{
    const uint64_t half_period = TICKER_PAUSE + excess;
    const uint64_t phase = step % (2 * half_period);
    // The maximum comes first because the unsigned subtraction would wrap during a rest. With an
    // excess of 3, steps 0 to 9 give 0, 0, 0, 1, 2, 3, 3, 3, 2, 1.
    const uint64_t moved = std::max(phase % half_period, TICKER_PAUSE) - TICKER_PAUSE;
    return phase < half_period ? moved : excess - moved;
}

void run_ticker(menu_animation_ctx_ticker_t &ticker)
{
    ticker.s = menu_animation_ticker(ticker.str, ticker.len, ticker.idx, ticker.selected);
}

void fill_ideal_delta(menu_animation_ctx_delta_t &delta)
{
    delta.ideal = to_frames(delta.current);
}

} // namespace

float menu_animation_elapsed_frames()
{
    return to_frames(delta_time);
}

void menu_animation_advance()
{
    update(menu_animation_elapsed_frames());
}

bool menu_animation_push(const menu_animation_ctx_entry_t &entry)
{
    const easing_cb easing = menu_easing_function(entry.easing_enum);
    // A refused push never runs its callback, even when the subject is already at its target.
    if (!entry.subject || !easing || entry.duration == 0 || *entry.subject == entry.target_value)
        return false;
    take_slot() = {
        .alive = true,
        .duration = entry.duration,
        .initial_value = *entry.subject,
        .target_value = entry.target_value,
        .subject = entry.subject,
        .tag = entry.tag,
        .easing = easing,
        .cb = entry.cb,
    };
    return true;
}

std::string menu_animation_ticker(std::string_view text, int width, uint64_t step, bool selected)
{
    // A negative width becomes 0 here; converted directly, it would turn huge and let the whole
    // text through.
    const size_t room = std::max(width, 0);
    if (text.size() <= room)
        return std::string(text);
    if (selected) {
        animation_is_active = true;
        return std::string(text.substr(ticker_offset(step, text.size() - room), room));
    }
    if (room < ELLIPSIS.size())
        return std::string(text.substr(0, room));
    // Widths count bytes: "Controllers" at width 8 becomes "Contr...".
    return std::string(text.substr(0, room - ELLIPSIS.size())).append(ELLIPSIS);
}

bool menu_animation_ctl(menu_animation_ctl_state state, void *data)
{
    switch (state) {
    case MENU_ANIMATION_CTL_NONE:
        break;
    case MENU_ANIMATION_CTL_IS_ACTIVE:
        // The flag itself is the result here, so false means idle, not a failed request.
        return animation_is_active;
    case MENU_ANIMATION_CTL_DEINIT:
        return ctl_call(deinit);
    case MENU_ANIMATION_CTL_CLEAR_ACTIVE:
        return ctl_set(animation_is_active, false);
    case MENU_ANIMATION_CTL_SET_ACTIVE:
        return ctl_set(animation_is_active, true);
    case MENU_ANIMATION_CTL_DELTA_TIME:
        return ctl_answer(data, delta_time);
    case MENU_ANIMATION_CTL_UPDATE_TIME:
        return ctl_call(update_time);
    case MENU_ANIMATION_CTL_UPDATE:
        return ctl_with<float>(data, update);
    case MENU_ANIMATION_CTL_KILL_BY_TAG:
        return ctl_with<menu_animation_ctx_tag_t>(data, kill_by_tag);
    case MENU_ANIMATION_CTL_KILL_BY_SUBJECT:
        return ctl_with<menu_animation_ctx_subject_t>(data, kill_by_subject);
    case MENU_ANIMATION_CTL_TICKER:
        return ctl_with<menu_animation_ctx_ticker_t>(data, run_ticker);
    case MENU_ANIMATION_CTL_PUSH:
        return ctl_with<menu_animation_ctx_entry_t>(data, menu_animation_push);
    case MENU_ANIMATION_CTL_IDEAL_DELTA_TIME_GET:
        return ctl_with<menu_animation_ctx_delta_t>(data, fill_ideal_delta);
    }
    return true;
}
