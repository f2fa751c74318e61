// The US English help: complete, and the fallback of every other language.
#include "menu/intl/menu_tables.h"

namespace {

// Pairs each help key with its English text at compile time, so that the one function below can
// turn a hash into a help message through a lookup built on this table. Keys come from help_for()
// or from the HELP_KEY_ constants. A driver setting can have several rows:
// help_for("video_driver") is the general entry, while help_for("video_driver", "gl") describes
// one value of it. Adjacent literals join with nothing between them, so each piece must carry its
// own trailing space or \n. Keep the number and order of %s markers when rewording: the core row
// has three, the content scanning row five.
constexpr text_row HELP[] = {
    {help_for("assets_directory"), "Assets Directory. \n"
                                   " \n"
                                   " This location is queried by default when \n"
                                   "menu interfaces try to look for loadable \n"
                                   "assets, etc."},
    {help_for("audio_device"), "Override the default audio device \n"
                               "the audio driver uses.\n"
                               "This is driver dependent. E.g.\n"
                               " \n"
                               "ALSA wants a PCM device. \n"
                               "OSS wants a path (e.g. /dev/dsp)."},
    {help_for("audio_dsp_plugin"), "Audio DSP plugin.\n"
                                   " Processes audio before it's sent to \n"
                                   "the driver."},
    {help_for("audio_max_timing_skew"), "Maximum audio timing skew.\n"
                                        " \n"
                                        "Defines the maximum change in input rate.\n"
                                        "You may want to increase this to enable\n"
                                        "very large changes in timing, for example\n"
                                        "running PAL cores on NTSC displays, at the\n"
                                        "cost of inaccurate audio pitch.\n"
                                        " \n"
                                        " Input rate is defined as: \n"
                                        " input rate * (1.0 +/- (max timing skew))"},
    {help_for("audio_mute"), "Mute/unmute audio."},
    {help_for("audio_rate_control_delta"), "Audio rate control.\n"
                                           " \n"
                                           "Setting this to 0 disables rate control.\n"
                                           "Any other value controls audio rate control \n"
                                           "delta.\n"
                                           " \n"
                                           "Defines how much input rate can be adjusted \n"
                                           "dynamically.\n"
                                           " \n"
                                           " Input rate is defined as: \n"
                                           " input rate * (1.0 +/- (rate control delta))"},
    {help_for("audio_resampler_driver"), ""},
    {help_for("audio_resampler_driver", "CC"), "Convoluted Cosine implementation."},
    {help_for("audio_resampler_driver", "sinc"), "Windowed SINC implementation."},
    {help_for("audio_volume"), "Audio volume, expressed in dB.\n"
                               " \n"
                               " 0 dB is normal volume. No gain will be applied.\n"
                               "Gain can be controlled in runtime with Input\n"
                               "Volume Up / Input Volume Down."},
    {help_for("autosave_interval"), "Autosaves the non-volatile SRAM \n"
                                    "at a regular interval.\n"
                                    " \n"
                                    "This is disabled by default unless set \n"
                                    "otherwise. The interval is measured in \n"
                                    "seconds. \n"
                                    " \n"
                                    "A value of 0 disables autosave."},
    {help_for("block_sram_overwrite"), "Block SRAM from being overwritten \n"
                                       "when loading save states.\n"
                                       " \n"
                                       "Might potentially lead to buggy games."},
    {help_for("camera_allow"), "Allow or disallow camera access by \n"
                               "cores."},
    {help_for("cheat_index_minus"), "Decrement cheat index.\n"},
    {help_for("cheat_index_plus"), "Increment cheat index.\n"},
    {help_for("cheat_toggle"), "Toggle cheat index.\n"},
    {help_for("config_save_on_exit"), "Saves config to disk on exit.\n"
                                      "Useful for menu as settings can be\n"
                                      "modified. Overwrites the config.\n"
                                      " \n"
                                      "#include's and comments are not \n"
                                      "preserved. \n"
                                      " \n"
                                      "By design, the config file is \n"
                                      "considered immutable as it is \n"
                                      "likely maintained by the user, \n"
                                      "and should not be overwritten \n"
                                      "behind the user's back."},
    {help_for("core_specific_config"), "Load up a specific config file \n"
                                       "based on the core being used.\n"},
    {help_for("disk_eject_toggle"), "Toggles eject for disks.\n"
                                    " \n"
                                    "Used for multiple-disk content."},
    {help_for("disk_next"), "Cycles through disk images. Use after \n"
                            "ejecting. \n"
                            " \n"
                            " Complete by toggling eject again."},
    {help_for("dynamic_wallpapers_directory"), "Dynamic Wallpapers Directory. \n"
                                               " \n"
                                               " The place to store wallpapers that will \n"
                                               "be loaded dynamically by the menu depending \n"
                                               "on context."},
    {help_for("enable_hotkey"), "Enable other hotkeys.\n"
                                " \n"
                                " If this hotkey is bound to either keyboard, \n"
                                "joybutton or joyaxis, all other hotkeys will \n"
                                "be disabled unless this hotkey is also held \n"
                                "at the same time. \n"
                                " \n"
                                "This is useful for ZELTO_KEYBOARD centric \n"
                                "implementations which query a large area of \n"
                                "the keyboard, where it is not desirable that \n"
                                "hotkeys get in the way."},
    {help_for("exit_emulator"), "Key to exit Kestavane cleanly.\n"
                                "Killing it in any hard way (SIGKILL, \n"
                                "etc) will terminate without saving\n"
                                "RAM, etc. On Unix-likes,\n"
                                "SIGINT/SIGTERM allows\n"
                                "a clean deinitialization."},
    {help_for("fastforward_ratio"), "Fastforward ratio. \n"
                                    "The maximum rate at which content will\n"
                                    "be run when using fast forward.\n"
                                    " \n"
                                    " (E.g. 5.0 for 60 fps content => 300 fps \n"
                                    "cap).\n"
                                    " \n"
                                    "Kestavane will go to sleep to ensure that \n"
                                    "the maximum rate will not be exceeded.\n"
                                    "Do not rely on this cap to be perfectly \n"
                                    "accurate."},
    {help_for("frame_advance"), "Frame advance when content is paused."},
    {help_for("grab_mouse_toggle"), "Toggles mouse grab.\n"
                                    " \n"
                                    "When mouse is grabbed, Kestavane hides the \n"
                                    "mouse, and keeps the mouse pointer inside \n"
                                    "the window to allow relative mouse input to \n"
                                    "work better."},
    {help_for("hold_fast_forward"), "Hold for fast-forward. Releasing button \n"
                                    "disables fast-forward."},
    {help_for("input_autodetect_enable"), "Enable input auto-detection.\n"
                                          " \n"
                                          "Will attempt to auto-configure \n"
                                          "joypads, Plug-and-Play style."},
    {help_for("input_axis_threshold"), "Defines axis threshold.\n"
                                       " \n"
                                       "How far an axis must be tilted to result\n"
                                       "in a button press.\n"
                                       " Possible values are [0.0, 1.0]."},
    {help_for("input_driver"), "Input driver.\n"
                               " \n"
                               "Depending on video driver, it might \n"
                               "force a different input driver."},
    {help_for("input_driver", "linuxraw"), "linuxraw Input driver. \n"
                                           " \n"
                                           "This driver requires an active TTY. Keyboard \n"
                                           "events are read directly from the TTY which \n"
                                           "makes it simpler, but not as flexible as udev. \n"
                                           "Mice, etc, are not supported at all. \n"
                                           " \n"
                                           "This driver uses the older joystick API \n"
                                           "(/dev/input/js*)."},
    {help_for("input_driver", "udev"), "udev Input driver. \n"
                                       " \n"
                                       "This driver can run without X. \n"
                                       " \n"
                                       "It uses the recent evdev joypad API \n"
                                       "for joystick support. It supports \n"
                                       "hotplugging and force feedback (if \n"
                                       "supported by device). \n"
                                       " \n"
                                       "The driver reads evdev events for keyboard \n"
                                       "support. It also supports keyboard callback, \n"
                                       "mice and touchpads. \n"
                                       " \n"
                                       "By default in most distros, /dev/input nodes \n"
                                       "are root-only (mode 600). You can set up a udev \n"
                                       "rule which makes these accessible to non-root."},
    {help_for("input_turbo_period"), "Turbo period.\n"
                                     " \n"
                                     "Describes speed of which turbo-enabled\n"
                                     "buttons toggle."},
    {help_for("l_x_plus"), "Axis for analog stick (DualShock-esque).\n"
                           " \n"
                           "Bound as usual, however, if a real analog \n"
                           "axis is bound, it can be read as a true analog.\n"
                           " \n"
                           "Positive X axis is right. \n"
                           "Positive Y axis is down."},
    {help_for("load_content_default"), "Load Content. \n"
                                       "Browse for content. \n"
                                       " \n"
                                       "To load content, you need a \n"
                                       "'Core' to use, and a content file.\n"
                                       " \n"
                                       "To control where the menu starts \n"
                                       " to browse for content, set  \n"
                                       "'File Browser Directory'. \n"
                                       "If not set, it will start in root. \n"
                                       " \n"
                                       "The browser will filter out \n"
                                       "extensions for the last core set \n"
                                       "in 'Load Core', and use that core \n"
                                       "when content is loaded."},
    {help_for("load_core"), "Load Core. \n"
                            " \n"
                            "Browse for a libzelto core \n"
                            "implementation. Where the browser \n"
                            "starts depends on your Core Directory \n"
                            "path. If blank, it will start in root. \n"
                            " \n"
                            "If Core Directory is a directory, the menu \n"
                            "will use that as top folder. If Core \n"
                            "Directory is a full path, it will start \n"
                            "in the folder where the file is."},
    {help_for("load_recent"), "Loading content from history. \n"
                              " \n"
                              "As content is loaded, content and libzelto \n"
                              "core combinations are saved to history. \n"
                              " \n"
                              "The history is saved to a file in the same \n"
                              "directory as the Kestavane config file. If \n"
                              "no config file was loaded in startup, history \n"
                              "will not be saved or loaded, and will not exist \n"
                              "in the main menu."},
    {help_for("loadstate"), "Loads state."},
    {help_for("location_allow"), "Allow or disallow location services \n"
                                 "access by cores."},
    {help_for("log_verbosity"), "Enable or disable verbosity level \n"
                                "of frontend."},
    {help_for("lumo_show_start_screen"), "Show startup screen in menu.\n"
                                         "Is automatically set to false when seen\n"
                                         "for the first time.\n"
                                         " \n"
                                         "This is only updated in config if\n"
                                         "'Save Configuration on Exit' is enabled.\n"},
    {help_for("menu_toggle"), "Toggles menu."},
    {help_for("movie_record_toggle"), "Toggle between recording and not."},
    {help_for("netplay_flip_players"), "Netplay flip users."},
    {help_for("overlay_next"), "Toggles to next overlay.\n"
                               " \n"
                               "Wraps around."},
    {help_for("pause_nonactive"), "Pause gameplay when window focus \n"
                                  "is lost."},
    {help_for("pause_toggle"), "Toggle between paused and non-paused state."},
    {help_for("perfcnt_enable"), "Enable or disable frontend \n"
                                 "performance counters."},
    {help_for("reset"), "Reset the content.\n"},
    {help_for("rewind"), "Hold button down to rewind.\n"
                         " \n"
                         "Rewind must be enabled."},
    {help_for("rewind_enable"), "Enable rewinding.\n"
                                " \n"
                                "This will take a performance hit, \n"
                                "so it is disabled by default."},
    {help_for("rewind_granularity"), "Rewind granularity.\n"
                                     " \n"
                                     " When rewinding defined number of \n"
                                     "frames, you can rewind several frames \n"
                                     "at a time, increasing the rewinding \n"
                                     "speed."},
    {help_for("ruzidaze_dir_path"), "Core Directory. \n"
                                    " \n"
                                    "A directory for where to search for \n"
                                    "libzelto core implementations."},
    {help_for("ruzidaze_log_level"), "Sets log level for libzelto cores \n"
                                     "(GET_LOG_INTERFACE). \n"
                                     " \n"
                                     " If a log level issued by a libzelto \n"
                                     " core is below ruzidaze_log level, it \n"
                                     " is ignored.\n"
                                     " \n"
                                     " DEBUG logs are always ignored unless \n"
                                     " verbose mode is activated (--verbose).\n"
                                     " \n"
                                     " DEBUG = 0\n"
                                     " INFO  = 1\n"
                                     " WARN  = 2\n"
                                     " ERROR = 3"},
    {help_for("savefile_directory"), "Savefile Directory. \n"
                                     " \n"
                                     "Save all save files (*.srm) to this \n"
                                     "directory. This includes related files like \n"
                                     ".bsv, .rt, .psrm, etc...\n"
                                     " \n"
                                     "This will be overridden by explicit command line\n"
                                     "options."},
    {help_for("savestate"), "Saves state."},
    {help_for("savestate_auto_save"), "Automatically saves a savestate at the \n"
                                      "end of Kestavane's lifetime.\n"
                                      " \n"
                                      "Kestavane will automatically load any savestate\n"
                                      "with this path on startup if 'Auto Load State\n"
                                      "is enabled."},
    {help_for("savestate_directory"), "Savestate Directory. \n"
                                      " \n"
                                      "Save all save states (*.state) to this \n"
                                      "directory.\n"
                                      " \n"
                                      "This will be overridden by explicit command line\n"
                                      "options."},
    {help_for("screenshot"), "Take screenshot."},
    {help_for("screenshot_directory"), "Screenshot Directory. \n"
                                       " \n"
                                       "Directory to dump screenshots to."},
    {help_for("shader_apply_changes"), "Apply Shader Changes. \n"
                                       " \n"
                                       "After changing shader settings, use this to \n"
                                       "apply changes. \n"
                                       " \n"
                                       "Changing shader settings is a somewhat \n"
                                       "expensive operation so it has to be \n"
                                       "done explicitly. \n"
                                       " \n"
                                       "When you apply shaders, the menu shader \n"
                                       "settings are saved to a temporary file (either \n"
                                       "menu.cgp or menu.glslp) and loaded. The file \n"
                                       "persists after Kestavane exits. The file is \n"
                                       "saved to Shader Directory."},
    {help_for("shader_next"), "Applies next shader in directory."},
    {help_for("shader_prev"), "Applies previous shader in directory."},
    {help_for("slowmotion"), "Hold for slowmotion."},
    {help_for("slowmotion_ratio"), "Slowmotion ratio. \n"
                                   "When slowmotion, content will slow\n"
                                   "down by factor."},
    {help_for("state_slot_increase"), "State slots.\n"
                                      " \n"
                                      " With slot set to 0, save state name is *.state \n"
                                      " (or whatever defined on commandline).\n"
                                      "When slot is != 0, path will be (path)(d), \n"
                                      "where (d) is slot number."},
    {help_for("system_directory"), "System Directory. \n"
                                   " \n"
                                   "Sets the 'system' directory.\n"
                                   "Cores can query for this\n"
                                   "directory to load BIOSes, \n"
                                   "system-specific configs, etc."},
    {help_for("turbo"), "Turbo enable.\n"
                        " \n"
                        "Holding the turbo while pressing another \n"
                        "button will let the button enter a turbo \n"
                        "mode where the button state is modulated \n"
                        "with a periodic signal. \n"
                        " \n"
                        "The modulation stops when the button \n"
                        "itself (not turbo button) is released."},
    {help_for("video_black_frame_insertion"), "Inserts a black frame inbetween \n"
                                              "frames.\n"
                                              " \n"
                                              "Useful for 120 Hz monitors who want to \n"
                                              "play 60 Hz material with eliminated \n"
                                              "ghosting.\n"
                                              " \n"
                                              "Video refresh rate should still be \n"
                                              "configured as if it is a 60 Hz monitor \n"
                                              "(divide refresh rate by 2)."},
    {help_for("video_crop_overscan"), "Forces cropping of overscanned \n"
                                      "frames.\n"
                                      " \n"
                                      "Exact behavior of this option is \n"
                                      "core-implementation specific."},
    {help_for("video_disable_composition"), "Forcibly disable composition.\n"
                                            "Only valid on Windows Vista/7 for now."},
    {help_for("video_driver"), "Current Video driver."},
    {help_for("video_driver", "d3d"), "Direct3D Video driver. \n"
                                      " \n"
                                      "Performance for software-rendered cores \n"
                                      "is dependent on your graphic card's \n"
                                      "underlying D3D driver)."},
    {help_for("video_driver", "exynos"), "Exynos-G2D Video Driver. \n"
                                         " \n"
                                         "This is a low-level Exynos video driver. \n"
                                         "Uses the G2D block in Samsung Exynos SoC \n"
                                         "for blit operations. \n"
                                         " \n"
                                         "Performance for software rendered cores \n"
                                         "should be optimal."},
    {help_for("video_driver", "gl"), "OpenGL Video driver. \n"
                                     " \n"
                                     "This driver allows libzelto GL cores to  \n"
                                     "be used in addition to software-rendered \n"
                                     "core implementations.\n"
                                     " \n"
                                     "Performance for software-rendered and \n"
                                     "libzelto GL core implementations is \n"
                                     "dependent on your graphics card's \n"
                                     "underlying GL driver)."},
    {help_for("video_driver", "sdl"), "SDL Video driver.\n"
                                      " \n"
                                      "This is an SDL 1.2 software-rendered video \n"
                                      "driver.\n"
                                      " \n"
                                      "Performance is considered to be suboptimal. \n"
                                      "Consider using it only as a last resort."},
    {help_for("video_driver", "sdl2"), "SDL 2 Video driver.\n"
                                       " \n"
                                       "This is an SDL 2 software-rendered video \n"
                                       "driver.\n"
                                       " \n"
                                       "Performance for software-rendered libzelto \n"
                                       "core implementations is dependent \n"
                                       "on your platform SDL implementation."},
    {help_for("video_driver", "sunxi"), "Sunxi-G2D Video Driver. \n"
                                        " \n"
                                        "This is a low-level Sunxi video driver. \n"
                                        "Uses the G2D block in Allwinner SoCs."},
    {help_for("video_filter"), "CPU-based video filter.\n"
                               " \n"
                               "Path to a dynamic library."},
    {help_for("video_frame_delay"), "Sets how many milliseconds to delay\n"
                                    "after VSync before running the core.\n"
                                    "\n"
                                    "Can reduce latency at cost of\n"
                                    "higher risk of stuttering.\n"
                                    " \n"
                                    "Maximum is 15."},
    {help_for("video_fullscreen"), "Toggles fullscreen."},
    {help_for("video_gpu_screenshot"), "Screenshots output of GPU shaded \n"
                                       "material if available."},
    {help_for("video_hard_sync"), "Attempts to hard-synchronize \n"
                                  "CPU and GPU.\n"
                                  " \n"
                                  "Can reduce latency at cost of \n"
                                  "performance."},
    {help_for("video_hard_sync_frames"), "Sets how many frames CPU can \n"
                                         "run ahead of GPU when using 'GPU \n"
                                         "Hard Sync'.\n"
                                         " \n"
                                         "Maximum is 3.\n"
                                         " \n"
                                         " 0: Syncs to GPU immediately.\n"
                                         " 1: Syncs to previous frame.\n"
                                         " 2: Etc ..."},
    {help_for("video_monitor_index"), "Which monitor to prefer.\n"
                                      " \n"
                                      "0 (default) means no particular monitor \n"
                                      "is preferred, 1 and up (1 being first \n"
                                      "monitor), suggests Kestavane to use that \n"
                                      "particular monitor."},
    {help_for("video_refresh_rate_auto"), "Refresh Rate Auto.\n"
                                          " \n"
                                          "The accurate refresh rate of our monitor (Hz).\n"
                                          "This is used to calculate audio input rate with \n"
                                          "the formula: \n"
                                          " \n"
                                          "audio_input_rate = game input rate * display \n"
                                          "refresh rate / game refresh rate\n"
                                          " \n"
                                          "If the implementation does not report any \n"
                                          "values, NTSC defaults will be assumed for \n"
                                          "compatibility.\n"
                                          " \n"
                                          "This value should stay close to 60Hz to avoid \n"
                                          "large pitch changes. If your monitor does \n"
                                          "not run at 60Hz, or something close to it, \n"
                                          "disable VSync, and leave this at its default."},
    {help_for("video_rotation"), "Forces a certain rotation \n"
                                 "of the screen.\n"
                                 " \n"
                                 "The rotation is added to rotations which\n"
                                 "the libzelto core sets (see Video Allow\n"
                                 "Rotate)."},
    {help_for("video_scale"), "Fullscreen resolution.\n"
                              " \n"
                              "Resolution of 0 uses the \n"
                              "resolution of the environment.\n"},
    {help_for("video_scale_integer"), "Only scales video in integer \n"
                                      "steps.\n"
                                      " \n"
                                      "The base size depends on system-reported \n"
                                      "geometry and aspect ratio.\n"
                                      " \n"
                                      "If Force Aspect is not set, X/Y will be \n"
                                      "integer scaled independently."},
    {help_for("video_shader_filter_pass"), "Hardware filter for this pass. \n"
                                           " \n"
                                           "If 'Don't Care' is set, 'Default \n"
                                           "Filter' will be used."},
    {help_for("video_shader_num_passes"), "Shader Passes. \n"
                                          " \n"
                                          "Kestavane allows you to mix and match various \n"
                                          "shaders with arbitrary shader passes, with \n"
                                          "custom hardware filters and scale factors. \n"
                                          " \n"
                                          "This option specifies the number of shader \n"
                                          "passes to use. If you set this to 0, and use \n"
                                          "Apply Shader Changes, you use a 'blank' shader. \n"
                                          " \n"
                                          "The Default Filter option will affect the \n"
                                          "stretching filter."},
    {help_for("video_shader_parameters"), "Shader Parameters. \n"
                                          " \n"
                                          "Modifies current shader directly. Will not be \n"
                                          "saved to CGP/GLSLP preset file."},
    {help_for("video_shader_pass"), "Path to shader. \n"
                                    " \n"
                                    "All shaders must be of the same \n"
                                    "type (i.e. CG, GLSL or HLSL). \n"
                                    " \n"
                                    "Set Shader Directory to set where \n"
                                    "the browser starts to look for \n"
                                    "shaders."},
    {help_for("video_shader_preset"), "Load Shader Preset. \n"
                                      " \n"
                                      " Load a GLSL preset directly. \n"
                                      "The menu shader menu is updated accordingly. \n"
                                      " \n"
                                      "If the CGP uses scaling methods which are not \n"
                                      "simple, (i.e. source scaling, same scaling \n"
                                      "factor for X/Y), the scaling factor displayed \n"
                                      "in the menu might not be correct."},
    {help_for("video_shader_preset_parameters"), "Shader Preset Parameters. \n"
                                                 " \n"
                                                 "Modifies shader preset currently in menu."},
    {help_for("video_shader_scale_pass"), "Scale for this pass. \n"
                                          " \n"
                                          "The scale factor accumulates, i.e. 2x \n"
                                          "for first pass and 2x for second pass \n"
                                          "will give you a 4x total scale. \n"
                                          " \n"
                                          "If there is a scale factor for last \n"
                                          "pass, the result is stretched to \n"
                                          "screen with the filter specified in \n"
                                          "'Default Filter'. \n"
                                          " \n"
                                          "If 'Don't Care' is set, either 1x \n"
                                          "scale or stretch to fullscreen will \n"
                                          "be used depending if it's not the last \n"
                                          "pass or not."},
    {help_for("video_swap_interval"), "VSync Swap Interval.\n"
                                      " \n"
                                      "Uses a custom swap interval for VSync. Set this \n"
                                      "to effectively halve monitor refresh rate."},
    {help_for("video_threaded"), "Use threaded video driver.\n"
                                 " \n"
                                 "Using this might improve performance at \n"
                                 "possible cost of latency and more video \n"
                                 "stuttering."},
    {help_for("video_vsync"), "Video V-Sync.\n"},
    {help_for("volume_down"), "Decreases audio volume."},
    {help_for("volume_up"), "Increases audio volume."},
    {HELP_KEY_WELCOME, "Welcome to Kestavane\n"
                       "\n"
                       "For further information, go to Help.\n"},
    {HELP_KEY_EXTRACT, "Welcome to Kestavane\n"
                       "\n"
                       "Extracting assets, please wait.\n"
                       "This might take a while...\n"
                       "\n"
                       "For further information, go to Help.\n"},
    {HELP_KEY_CONTROLS, "You can use the following controls below \n"
                        "on either your gamepad or keyboard in order\n"
                        "to control the menu: \n"
                        " \n"},
    {HELP_KEY_ONSCREEN_KEYBOARD, "Enable/disable on-screen keyboard."},
    {HELP_KEY_INPUT_DEVICE, "Input Device. \n"
                            " \n"
                            "Picks which gamepad to use for user N. \n"
                            "The name of the pad is available."},
    {HELP_KEY_INPUT_DEVICE_TYPE, "Input Device Type. \n"
                                 " \n"
                                 "Picks which device type to use. This is \n"
                                 "relevant for the libzelto core itself."},
    {HELP_KEY_WHAT_IS_A_CORE, "Kestavane by itself does nothing. \n"
                              " \n"
                              "To make it do things, you need to \n"
                              "load a program into it. \n"
                              "\n"
                              "We call such a program 'Ruzidaze core', \n"
                              "or 'core' in short. \n"
                              " \n"
                              "To load a core, select one from\n"
                              "'Load Core'.\n"
                              " \n"
                              "You can obtain cores in several ways: \n"
                              "* Download them by going to\n"
                              "'%s' -> '%s'.\n"
                              "* Manually move them over to\n"
                              "'%s'."},
    {HELP_KEY_SCANNING_CONTENT, "To scan for content, go to '%s' and\n"
                                "select either '%s' or %s'.\n"
                                " \n"
                                "Files will be compared to database entries.\n"
                                "If there is a match, it will add an entry\n"
                                "to a collection.\n"
                                " \n"
                                "You can then easily access this content by\n"
                                "going to '%s' ->\n"
                                "'%s'\n"
                                "instead of having to go through the\n"
                                "filebrowser everytime.\n"
                                " \n"
                                "NOTE: Content for some cores might still not be\n"
                                "scannable."},
    {HELP_KEY_CHANGE_VIRTUAL_GAMEPAD, "You can change the virtual gamepad overlay\n"
                                      "by going to '%s' -> '%s'. \n"
                                      "From there you can change the overlay,\n"
                                      "change the size and opacity of the buttons, etc.\n"
                                      " \n"
                                      "NOTE: By default, virtual gamepad overlays are\n"
                                      "hidden when in the menu.\n"
                                      "If you'd like to change this behavior,\n"
                                      "you can set '%s' to false."},
    {HELP_KEY_AUDIO_VIDEO_TROUBLESHOOTING, "Kestavane relies on an unique form of\n"
                                           "audio/video synchronization where it needs to be\n"
                                           "calibrated against the refresh rate of your\n"
                                           "display for best performance results.\n"
                                           " \n"
                                           "If you experience any audio crackling or video\n"
                                           "tearing, usually it means that you need to\n"
                                           "calibrate the settings. Some choices below:\n"
                                           " \n"
                                           "a) Go to '%s' -> '%s', and enable\n"
                                           "'Threaded Video'. Refresh rate will not matter\n"
                                           "in this mode, framerate will be higher,\n"
                                           "but video might be less smooth.\n"
                                           "b) Go to '%s' -> '%s', and look at\n"
                                           "'%s'. Let it run for\n"
                                           "2048 frames, then press 'OK'."},
};

} // namespace

// Takes the hash of a help key, not its name, and passes the caller's buffer on as a span, so its
// length travels with it and needs no separate argument. HELP has internal linkage, which makes
// this function the way in to these texts for code outside the file. The int is the result of
// help_table_write, returned unchanged, so a change to that function's return convention reaches
// callers directly.
int menu_hash_get_help_us(uint32_t hash, std::span<char> buffer)
{
    // The lookup is handed over as an argument rather than called here: text_table_find is
    // specialised on HELP, and help_table_write receives it together with the hash and the buffer.
    // HELP can be a template argument because it is a constexpr array at namespace scope, with
    // static storage; moving it inside the function as a plain local would stop this compiling.
    // The rows are declared as code_page::ascii, and they contain nothing but ASCII characters.
    // Keep it that way when editing: a typographic quote or dash pasted into a row would no longer
    // match the code page named here.
    return help_table_write(text_table_find<HELP, code_page::ascii>, hash, buffer);
}
