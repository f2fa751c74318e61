/*
 * Turns the host's pads, mice and light gun into the words that a game reads from the controller
 * ports. Once a frame the devices' state goes into IPPU.Joypads, where a mouse or scope replaces a
 * pad's word. If the game has enabled it, the automatic read then copies the words to the JOY
 * registers. The ports send the same words bit by bit, and the read positions in PPU track how far
 * each has got.
 */
#include "cores/snes/system/controllers.h"

#include <algorithm>
#include <cstdlib>

#include "cores/snes/system/host.h"
#include "cores/snes/system/memory.h"
#include "cores/snes/system/ppu_state.h"
#include "cores/snes/system/registers.h"
#include "cores/snes/system/settings.h"

namespace snes {
namespace {

constexpr uint32_t PAD_UP = 0x0800;
constexpr uint32_t PAD_DOWN = 0x0400;
constexpr uint32_t PAD_LEFT = 0x0200;
constexpr uint32_t PAD_RIGHT = 0x0100;
constexpr uint32_t PAD_CONNECTED = 0xFFFF0000; // the ones that follow a pad's sixteen bits
constexpr uint8_t AUTO_READ_BITS = 16;
constexpr uint8_t MULTITAP_PRESENT = 2;

constexpr uint32_t MOUSE_SIGNATURE = 0x0001;
constexpr int32_t MOUSE_MAX_STEP = 63;
constexpr uint8_t MOUSE_SPEED_COUNT = 3;

constexpr uint32_t SCOPE_SIGNATURE = 0x00FF;
constexpr int32_t SCOPE_FIRST_DOT = 40;

// The index of the host pad that a port shows.
unsigned pad_in_port(unsigned port)
{
    // Swapping flips the lowest bit, so port 0 shows pad 1 and port 1 shows pad 0.
    return port ^ Settings.SwapJoypads;
}

// Whether the mouse reports in this pad's word.
bool is_mouse_pad(unsigned pad)
{
    return IPPU.ControllerType == (pad == 0 ? CONTROLLER_MOUSE_PORT1 : CONTROLLER_MOUSE_PORT2);
}

bool is_allowed(Controller type)
{
    switch (type) {
    case CONTROLLER_MULTITAP:
        return Settings.Multitap;
    case CONTROLLER_MOUSE_PORT1:
    case CONTROLLER_MOUSE_PORT2:
        return Settings.Mouse;
    case CONTROLLER_SUPER_SCOPE:
        return Settings.Scope;
    // A type without a switch of its own is always allowed, which lets the search in
    // MvxNextController end.
    default:
        return true;
    }
}

// Sign and magnitude. What does not fit is reported in the following frames.
uint32_t mouse_motion(int32_t position, int32_t &reported)
{
    // A pointer 100 to the right of the last report gives 63 now and 37 in the next frame. A step
    // of -5 is sent as 0x85.
    const int32_t step = std::clamp(position - reported, -MOUSE_MAX_STEP, MOUSE_MAX_STEP);
    reported += step;
    return std::abs(step) | (step < 0 ? 0x80 : 0);
}

void MvxProcessMouse(unsigned mouse)
{
    PointerState state;
    if (!MvxReadMousePosition(mouse, state))
        return;
    // Bits 4-5 hold the speed, 6-7 the buttons, 16-23 the x motion and 24-31 the y motion.
    // serial_bit() goes from bit 0 to bit 31, so y is sent before x.
    IPPU.MouseWord[mouse] = MOUSE_SIGNATURE | PPU.MouseSpeed[mouse] << 4 |
                            (state.buttons & 3) << 6 |
                            mouse_motion(state.x, IPPU.MouseLastX[mouse]) << 16 |
                            mouse_motion(state.y, IPPU.MouseLastY[mouse]) << 24;
    IPPU.Joypads[is_mouse_pad(0) ? 0 : 1] = IPPU.MouseWord[mouse];
}

void update_mice()
{
    if (!Settings.Mouse || !(is_mouse_pad(0) || is_mouse_pad(1)))
        return;
    MvxProcessMouse(0);
    MvxProcessMouse(1);
}

void ProcessSuperScope()
{
    PointerState state;
    if (!MvxReadSuperScopePosition(state))
        return;
    IPPU.Joypads[1] = SCOPE_SIGNATURE;
    // Buttons 0 to 3 land in bits 15 to 12.
    for (unsigned button = 0; button < 4; ++button) {
        if (state.buttons & (1 << button))
            IPPU.Joypads[1] |= 0x8000 >> button;
    }
    if (!(shadow(WRIO) & WRIO_PORT2))
        return;
    PPU.HCounterLatched = SCOPE_FIRST_DOT + std::clamp(state.x, 0, SCREEN_WIDTH - 1);
    PPU.VCounterLatched = 1 + std::clamp(state.y, 0, PPU.ScreenHeight - 1);
    PPU.CountersLatched = true;
    shadow(STAT78) |= STAT78_LATCHED | Model->Ppu2;
}

uint32_t read_host_pad(unsigned pad)
{
    uint32_t word = MvxReadJoypad(pad);
    if (word & PAD_LEFT)
        word &= ~PAD_RIGHT; // a real pad cannot press opposite directions
    if (word & PAD_UP)
        word &= ~PAD_DOWN;
    if (word != 0 && IPPU.ControllerType <= CONTROLLER_JOYPADS)
        word |= PAD_CONNECTED;
    return word;
}

void automatic_read()
{
    const bool first_pair = shadow(WRIO) & WRIO_PORT2;
    // Sixteen bits have been clocked out, so a manual read continues with bit 31. The multitap
    // pair that the I/O line did not select starts from its first bit.
    PPU.Pad1ReadPos = AUTO_READ_BITS;
    PPU.Pad2ReadPos = first_pair ? AUTO_READ_BITS : 0;
    PPU.Pad3ReadPos = first_pair ? 0 : AUTO_READ_BITS;
    set_shadow_word(JOY1, IPPU.Joypads[pad_in_port(0)]);
    set_shadow_word(JOY2, IPPU.Joypads[pad_in_port(1)]);
    set_shadow_word(JOY3, IPPU.Joypads[first_pair ? pad_in_port(0) : 3]);
    set_shadow_word(JOY4, IPPU.Joypads[first_pair ? 2 : 4]);
}

// A word is sent from bit 15 down to bit 0, and then from bit 31 down.
uint8_t serial_bit(unsigned pad, uint8_t position)
{
    // Position 0 gives bit 15, 15 gives bit 0 and 16 wraps round to bit 31. From 32 on the word
    // repeats.
    return (IPPU.Joypads[pad] >> ((15u - position) % 32)) & 1;
}

uint8_t read_multitap()
{
    const bool first_pair = shadow(WRIO) & WRIO_PORT2;
    // Each pair has its own position, so a game can switch the I/O line without losing its place.
    const uint8_t position = first_pair ? PPU.Pad2ReadPos++ : PPU.Pad3ReadPos++;
    return serial_bit(first_pair ? pad_in_port(1) : 3, position) |
           serial_bit(first_pair ? 2 : 4, position) << 1;
}

void rewind_serial_ports()
{
    PPU.Pad1ReadPos = PPU.Pad2ReadPos = PPU.Pad3ReadPos = 0;
}

} // namespace

void connect_controllers()
{
    // An option names the type after its predecessor, so that a forbidden one is passed over.
    constexpr uint32_t last_option = 7;
    const uint32_t option = Settings.ControllerOption;
    if (option > last_option) {
        IPPU.ControllerType = CONTROLLER_JOYPADS;
        return;
    }
    // Option 3 starts at type 2, so that the step tries 3 first. Option 0 wraps to a huge number,
    // is capped at the scope, and the step then tries type 0.
    IPPU.ControllerType =
        static_cast<Controller>(std::min<uint32_t>(option - 1, CONTROLLER_SUPER_SCOPE));
    MvxNextController();
    update_mice();
}

void MvxNextController()
{
    Controller &type = IPPU.ControllerType;
    do
        type = static_cast<Controller>((type + 1) % (CONTROLLER_SUPER_SCOPE + 1));
    while (!is_allowed(type));
}

void reset_controllers()
{
    constexpr PpuInternalState fresh;
    rewind_serial_ports();
    IPPU.Joypads = fresh.Joypads;
    IPPU.MouseWord = fresh.MouseWord;
    IPPU.MouseLastX = fresh.MouseLastX;
    IPPU.MouseLastY = fresh.MouseLastY;
}

void MvxUpdateJoypads()
{
    for (unsigned pad = 0; pad < JOYPAD_COUNT; ++pad)
        IPPU.Joypads[pad] = read_host_pad(pad);
    // Comes after the pads because it replaces one of their words, and before the automatic read,
    // which copies the result.
    update_mice();
    if (Settings.Scope && IPPU.ControllerType == CONTROLLER_SUPER_SCOPE)
        ProcessSuperScope();
    if (shadow(NMITIMEN) & NMITIMEN_AUTO_READ)
        automatic_read();
}

void write_pad_strobe(uint8_t byte)
{
    // Only a rise from 0 to 1 rewinds, so the shadow must still hold the previous byte.
    if (byte & ~shadow(JOYSER0) & 1)
        rewind_serial_ports();
}

uint8_t read_pad_port(unsigned port)
{
    const bool multitap = port == 1 && IPPU.ControllerType == CONTROLLER_MULTITAP;
    if (shadow(JOYSER0) & 1) {
        // Clocking a mouse while the strobe is high steps its sensitivity.
        if (is_mouse_pad(pad_in_port(port)))
            PPU.MouseSpeed[0] = (PPU.MouseSpeed[0] + 1) % MOUSE_SPEED_COUNT;
        // No read position moves while the strobe is high.
        return multitap ? MULTITAP_PRESENT : 0;
    }
    if (multitap)
        return read_multitap();
    return serial_bit(pad_in_port(port), port == 0 ? PPU.Pad1ReadPos++ : PPU.Pad2ReadPos++);
}

} // namespace snes
