/*
 * Polls the host's joypad through a callback and turns it into the guest's KEYINPUT register and
 * keypad interrupt. On an update the raw buttons pass through the turbo step and are compared with
 * the set kept from the update before. Only then does the new set replace the kept one and reach
 * the register in inverted form. The savestate functions move the kept set, so the first
 * comparison after a load is against the loaded buttons.
 */
#include "cores/gba/system/keypad.h"

#include "cores/gba/cpu/cpu_state.h"
#include "cores/gba/system/io_registers.h"
#include "cores/gba/system/state_section.h"

namespace gba {

zelto_input_state_t input_state_cb;
keypad_record keypad;

namespace {

// The bits of KEYINPUT, then our own two.
enum : uint32_t {
    BUTTON_A = 0x001,
    BUTTON_B = 0x002,
    BUTTON_SELECT = 0x004,
    BUTTON_START = 0x008,
    BUTTON_RIGHT = 0x010,
    BUTTON_LEFT = 0x020,
    BUTTON_UP = 0x040,
    BUTTON_DOWN = 0x080,
    BUTTON_R = 0x100,
    BUTTON_L = 0x200,
    // The turbo bits lie above ALL_KEYS, so the masks on KEYCNT and KEYINPUT drop them; only
    // `keypad.key` carries them.
    BUTTON_TURBO_A = 0x400,
    BUTTON_TURBO_B = 0x800,
};

constexpr uint32_t KEYCNT_IRQ = 0x4000;
constexpr uint32_t KEYCNT_NEEDS_ALL = 0x8000;

constexpr struct {
    unsigned id;
    uint32_t button;
} btn_map[] = {
    {ZELTO_DEVICE_ID_JOYPAD_L, BUTTON_L},         {ZELTO_DEVICE_ID_JOYPAD_R, BUTTON_R},
    {ZELTO_DEVICE_ID_JOYPAD_X, BUTTON_TURBO_B},   {ZELTO_DEVICE_ID_JOYPAD_Y, BUTTON_TURBO_A},
    {ZELTO_DEVICE_ID_JOYPAD_DOWN, BUTTON_DOWN},   {ZELTO_DEVICE_ID_JOYPAD_UP, BUTTON_UP},
    {ZELTO_DEVICE_ID_JOYPAD_LEFT, BUTTON_LEFT},   {ZELTO_DEVICE_ID_JOYPAD_RIGHT, BUTTON_RIGHT},
    {ZELTO_DEVICE_ID_JOYPAD_START, BUTTON_START}, {ZELTO_DEVICE_ID_JOYPAD_SELECT, BUTTON_SELECT},
    {ZELTO_DEVICE_ID_JOYPAD_B, BUTTON_B},         {ZELTO_DEVICE_ID_JOYPAD_A, BUTTON_A},
};

uint32_t read_buttons()
{
    uint32_t held = 0;
    for (const auto &entry : btn_map) {
        if (input_state_cb(0, ZELTO_DEVICE_JOYPAD, 0, entry.id))
            held |= entry.button;
    }
    return held;
}

// A turbo button overrides its key, pressing and releasing it in turn.
uint32_t apply_turbo(uint32_t held)
{
    // Both turbo buttons share one phase, which flips only in updates that find one of them held.
    // From a true phase, holding turbo A (0x400) gives 0x401, 0x400, 0x401 and so on, even if A
    // itself is held as well.
    const uint32_t driven =
        (held & BUTTON_TURBO_A ? BUTTON_A : 0u) | (held & BUTTON_TURBO_B ? BUTTON_B : 0u);
    if (!driven)
        return held;
    const bool pressed = keypad.turbo_phase;
    keypad.turbo_phase = !keypad.turbo_phase;
    return pressed ? held | driven : held & ~driven;
}

bool meets_interrupt_condition(uint32_t held)
{
    // With KEYCNT at 0xC003 both A and B must be held, so 0x001 fails and 0x003 passes; with
    // 0x4003 either one is enough.
    const uint32_t control = io16(REG_KEYCNT);
    const uint32_t selected = control & ALL_KEYS;
    if (!(control & KEYCNT_IRQ))
        return false;
    return control & KEYCNT_NEEDS_ALL ? (held & selected) == selected : (held & selected) != 0;
}

template <typename Io> void transfer_input(Io &io)
{
    io.u32(keypad.key);
}

} // namespace

void update_input()
{
    if (!input_state_cb)
        return;
    const uint32_t held = apply_turbo(read_buttons());
    // Needs a button that was not held at the last update, so keys kept down do not request again.
    // This has to come before `keypad.key` is replaced.
    if ((held & ~keypad.key) && meets_interrupt_condition(held))
        raise_interrupt(IRQ_KEYPAD);
    keypad.key = held;
    // A held key reads as 0: with 0x401 held the register becomes 0x3FE.
    io16(REG_KEYINPUT) = ~held & ALL_KEYS;
}

void input_write_mem_savestate()
{
    transfer_section(sizeof keypad.key, transfer_input<record_writer>);
}

void input_read_mem_savestate()
{
    transfer_section(sizeof keypad.key, transfer_input<record_reader>);
}

} // namespace gba
