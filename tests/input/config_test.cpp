// The text form of binds, and joypad profiles.
#include "input_fixture.h"

namespace {

using BindText = InputFixture;

// A bind that starts as key F9, button 9 and axis +9, after reading one value for all three.
zelto_keybind parsed(const std::string &value)
{
    const auto conf = config_file_new();
    for (const char *key : {"p_a", "p_a_btn", "p_a_axis"})
        config_set_string(*conf, key, value);
    // The nines show whether a parser left its field alone: text that it rejects must keep them.
    zelto_keybind bind = {.key = ZELTOK_F9, .joykey = 9, .joyaxis = joyaxis_positive(9)};
    input_config_parse_key(*conf, "p", "a", bind);
    input_config_parse_joy_button(*conf, "p", "a", bind);
    input_config_parse_joy_axis(*conf, "p", "a", bind);
    return bind;
}

TEST_F(BindText, ValuesAreRead)
{
    // Case does not matter for names. A digit key goes by its "num" name, so a bare "7" is
    // unknown, clears the key and is logged.
    for (const auto &[text, key] :
         {std::pair("Z", 122), {"F1", 282}, {"kp_plus", 270}, {"num7", 55}, {"nul", 0}, {"7", 0}})
        EXPECT_EQ(parsed(text).key, key) << text;
    EXPECT_TRUE(logged("Key name 7 not found."));

    // A hat is stored as its number in the low 12 bits plus one bit for the direction, so h1LEFT
    // is 0x2000 + 1. Hat 4097 is 0x1001 and loses its top bit, which leaves 1. A hat that lacks
    // its number or a valid direction keeps the 9, while a plain word reads as button 0.
    for (const auto &[text, joykey] : {std::pair("0x10", 16u),
                                       {"h1LEFT", 0x2001},
                                       {"h4097up", 0x8001},
                                       {"nul", 0xFFFF},
                                       {"word", 0},
                                       {"h1diag", 9},
                                       {"h1", 9},
                                       {"hup", 9}})
        EXPECT_EQ(parsed(text).joykey, joykey) << text;

    // The low half holds the positive axis and the high half the negative one, with 0xFFFF for
    // none: "+2" is 0xFFFF0002 and "-2" is 0x0002FFFF. Without a sign or a number the old axis
    // stays.
    for (const auto &[text, joyaxis] : {std::pair("+2", 0xFFFF0002u),
                                        {"-2", 0x0002FFFF},
                                        {"nul", 0xFFFFFFFF},
                                        {"+", 0xFFFF0009},
                                        {"2", 0xFFFF0009}})
        EXPECT_EQ(parsed(text).joyaxis, joyaxis) << text;
}

TEST_F(BindText, WhatIsWrittenReadsBackTheSame)
{
    // Each key that a driver can report needs a name that leads back to it, or a saved bind would
    // change when it is loaded.
    for (const auto map : {kesta_key_map_linux, kesta_key_map_sdl}) {
        for (const kesta_key_map &row : map)
            EXPECT_EQ(parsed(std::string(input_keymaps_translate_zk_to_str(row.rk))).key, row.rk);
    }
    // Where a key has several names, one of them is always the one written.
    EXPECT_EQ(input_keymaps_translate_zk_to_str(ZELTOK_KP_PLUS), "add");
    EXPECT_EQ(input_keymaps_translate_zk_to_str(ZELTOK_BACKQUOTE), "tilde");

    // The values cover plain buttons, each single hat direction, the highest hat number (0x1FFF),
    // two directions at once (0x3000) and no button.
    for (const uint64_t joykey : {0, 31, 0x8000, 0x4003, 0x2001, 0x1FFF, 0x3000, 0xFFFF})
        EXPECT_EQ(parsed(input_config_joykey_to_str(joykey)).joykey, joykey);
    for (const uint32_t joyaxis : {joyaxis_positive(0), joyaxis_negative(0), JOYAXIS_NONE})
        EXPECT_EQ(parsed(input_config_joyaxis_to_str(joyaxis)).joyaxis, joyaxis);
}

TEST_F(BindText, TheMenuShowsTheBindOrElseTheProfiles)
{
    // The profile counts only when the bind has neither button nor axis, and then "Auto:" marks
    // it. In a bind the button comes before the axis, so the second case shows 3 and not +1. N/A
    // stands where there is no label.
    const zelto_keybind profile = {.joykey = 5, .joykey_label = "Cross"};
    const struct {
        zelto_keybind bind;
        const char *text;
    } cases[] = {
        {{.key = ZELTOK_z}, "Auto: Cross (btn) (Key: z)"},
        {{.joykey = 3, .joyaxis = joyaxis_positive(1)}, "3 (N/A) (Key: )"},
        {{.joykey = 0x4002}, "Hat #2 down (N/A)(Key: )"},
        {{.joyaxis = joyaxis_negative(1)}, "-1 (N/A) (Key: )"},
        {{.joyaxis = joyaxis_negative(1), .joyaxis_label = "Left"}, "Left (axis) (Key: )"},
    };
    for (const auto &[bind, text] : cases)
        EXPECT_EQ(input_config_get_bind_string(bind, &profile), text);

    // With labels off the profile's number is shown, though it has the label "Cross".
    input.input_descriptor_label_show = false;
    EXPECT_EQ(input_config_get_bind_string({}, &profile), "Auto: 5 (N/A) (Key: )");
}

// Writes profile files, plugs a pad into slot 2 and checks which profile was chosen by the button
// it gives A. Each file uses a different button number, so the number tells them apart.
class Profiles : public InputFixture {
protected:
    // The button that the chosen profile gives A.
    uint64_t plug(std::string_view name, int32_t vid = 0, int32_t pid = 0)
    {
        const bool applied = input_config_autoconfigure_joypad({name, 2, vid, pid});
        // The flag for the slot must agree with the result, whether or not a profile was found.
        EXPECT_EQ(input.autoconfigured[2], applied);
        return input.autoconf_binds[2][A].joykey;
    }
};

TEST_F(Profiles, IdsBeatTheNameWhichBeatsAPrefix)
{
    // The vendor is written in hexadecimal and the product in decimal, and both have to match.
    // With product 1 this profile is out, and the exact name wins with 2.
    write_profile("ids.cfg", "input_vendor_id = 0x45e\ninput_product_id = 654\ninput_a_btn = 3\n");
    write_profile("name.cfg", "input_device = \"Pad Pro\"\ninput_a_btn = 2\n");
    write_profile("prefix.cfg", "input_device = Pad\ninput_a_btn = 1\n");
    // Zero ids mean no ids. Otherwise this profile would match "Pad Mini", which is plugged in
    // with 0/0.
    write_profile("blank.cfg", "input_vendor_id = 0\ninput_product_id = 0\ninput_a_btn = 9\n");
    // The text contains a zero byte, so its length of 28 has to be given. The file also includes
    // itself, which must not loop forever.
    write_profile("junk.cfg", std::string("\xFF=\0\"\n#include \"junk.cfg\"\n= =", 28));
    write_profile("other.txt", "input_device = Stick\ninput_a_btn = 9\n");

    EXPECT_EQ(plug("Pad Pro", 0x45E, 654), 3u);
    EXPECT_EQ(plug("Pad Pro", 0x45E, 1), 2u);
    EXPECT_EQ(plug("Pad Mini"), 1u);
    // Throws away the notices so far, so that the next check sees only the one for "Stick".
    notices();
    EXPECT_EQ(plug("Stick"), JOYKEY_NONE);
    EXPECT_EQ(notices(), "Stick (0/0) not configured\n");

    // The profile in udev/ matches by a mere prefix and still beats the ids in the folder above.
    write_profile("udev/own.cfg", "input_device = P\ninput_a_btn = 4\n");
    EXPECT_EQ(plug("Pad Pro", 0x45E, 654), 4u);
}

TEST_F(Profiles, ThePlayerIsToldAndTwinsAreNumbered)
{
    // The percent sign must come out as written, so the name may not be used as a format string.
    write_profile("pad.cfg", "input_device = Pad\ninput_device_display_name = \"100%s\"\n");
    write_profile("tv.cfg", "input_device = TV\ninput_device_type = remote\n");
    input.device_names = {"Pad", "TV", "Pad"};

    plug("Pad");
    EXPECT_EQ(notices(), "100%s configured in port #2.\n");
    EXPECT_EQ(input.device_name_index[1], 1u);
    // Slots 0 and 2 hold pads of the same name, so slot 2 is number 2, while the TV in slot 1 is
    // the first of its name.
    EXPECT_EQ(input.device_name_index[2], 2u);
    // A remote is announced the first time only.
    for (const char *notice : {"TV configured\n", ""}) {
        plug("TV");
        EXPECT_EQ(notices(), notice);
    }
}

TEST_F(Profiles, AnEmptySlotIsClearedUnlessDetectionIsOff)
{
    input.autoconf_binds[2][A].joykey = 1;
    // With detection off, the bind set by hand above stays as it is, even for an empty slot.
    input.autodetect_enable = false;
    EXPECT_EQ(plug(""), 1u);
    input.autodetect_enable = true;
    EXPECT_EQ(plug(""), JOYKEY_NONE);
    EXPECT_EQ(notices(), "");
}

} // namespace
