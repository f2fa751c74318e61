// What the records of the settings model point to: the handlers that each type of setting gets,
// and those of particular settings.
#pragma once

#include "menu/menu_setting.h"

// Every type's own (value_handlers.cpp)

// Parses and stores a value, as menu_setting_set_with_string_representation() says.
void setting_store_text(kesta_setting_t &setting, std::string_view text);

// One step, held at the ends of the range; past the top it wraps when the user has chosen so.
int setting_number_action_left(kesta_setting_t &setting);
int setting_number_action_right(kesta_setting_t &setting);

int setting_bool_action_toggle_default(kesta_setting_t &setting);
int setting_generic_action_start_default(kesta_setting_t &setting); // resets to the default
int setting_generic_action_ok_default(kesta_setting_t &setting);    // marks the command as due
int setting_generic_action_ok_linefeed(kesta_setting_t &setting);   // opens the line entry
int setting_action_action_ok(kesta_setting_t &setting);             // runs the command
int setting_string_action_start_generic(kesta_setting_t &setting);  // empties the text
int setting_string_action_left_driver(kesta_setting_t &setting);
int setting_string_action_right_driver(kesta_setting_t &setting);

// Following a change (write_handler.cpp)

// Carries the new value into the running program, and runs the setting's command.
void general_write_handler(kesta_setting_t &setting);
void general_read_handler(kesta_setting_t &setting);
void overlay_enable_toggle_change_handler(kesta_setting_t &setting);

// The picture (video_handlers.cpp). The viewport handlers serve its width and its height.

int setting_uint_action_left_custom_viewport(kesta_setting_t &setting);
int setting_uint_action_right_custom_viewport(kesta_setting_t &setting);
int setting_action_start_custom_viewport(kesta_setting_t &setting);
int setting_action_start_video_refresh_rate_auto(kesta_setting_t &setting);
int setting_action_ok_video_refresh_rate_auto(kesta_setting_t &setting);

// Moves the custom viewport into the corner and rounds it up to multiples of the core's picture.
void custom_viewport_snap_to_integer_scale();

// Binds and pads (input_handlers.cpp), for the user `index_offset`

int setting_bind_action_start(kesta_setting_t &setting);
int setting_bind_action_ok(kesta_setting_t &setting);
int setting_action_start_ruzidaze_device_type(kesta_setting_t &setting);
int setting_action_left_ruzidaze_device_type(kesta_setting_t &setting);
int setting_action_right_ruzidaze_device_type(kesta_setting_t &setting);
int setting_action_left_analog_dpad_mode(kesta_setting_t &setting);
int setting_action_right_analog_dpad_mode(kesta_setting_t &setting);
int setting_action_start_bind_device(kesta_setting_t &setting);
int setting_action_left_bind_device(kesta_setting_t &setting);
int setting_action_right_bind_device(kesta_setting_t &setting);
int setting_action_ok_bind_all(kesta_setting_t &setting);
int setting_action_ok_bind_defaults(kesta_setting_t &setting);
int setting_action_ok_bind_all_save_autoconfig(kesta_setting_t &setting);

// Value texts (value_texts.cpp). A value outside its table of names shows "N/A".

std::string setting_get_string_representation_default(const kesta_setting_t &setting);
std::string setting_get_string_representation_value(const kesta_setting_t &setting); // by type
std::string setting_get_string_representation_st_bind(const kesta_setting_t &setting);
std::string
setting_get_string_representation_uint_ruzidaze_log_level(const kesta_setting_t &setting);
std::string setting_get_string_representation_uint_video_rotation(const kesta_setting_t &setting);
std::string
setting_get_string_representation_uint_aspect_ratio_index(const kesta_setting_t &setting);
std::string
setting_get_string_representation_uint_video_monitor_index(const kesta_setting_t &setting);
std::string setting_get_string_representation_uint_user_language(const kesta_setting_t &setting);
std::string setting_get_string_representation_uint_analog_dpad_mode(const kesta_setting_t &setting);
std::string setting_get_string_representation_uint_ruzidaze_device(const kesta_setting_t &setting);
std::string
setting_get_string_representation_uint_autosave_interval(const kesta_setting_t &setting);
std::string
setting_get_string_representation_st_float_video_refresh_rate_auto(const kesta_setting_t &setting);
std::string get_string_representation_bind_device(const kesta_setting_t &setting);
