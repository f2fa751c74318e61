// The help in German.
#include "menu/intl/menu_tables.h"

namespace {

// A row for one driver is found only if its second name is spelled exactly as in the settings,
// capitals included. For a driver without a row the general one answers: a video driver other than
// the six described shows "Aktueller Grafiktreiber.". The general row of the resampler is empty,
// so an undescribed resampler counts as found but writes nothing. The row of "l_x_plus" serves all
// eight axis binds and must suit both sticks. Lines are broken by hand at no more than 44
// characters, and a line meant to be blank holds one space.
constexpr text_row HELP[] = {
    {help_for("audio_dsp_plugin"), "Audio-DSP-Plugin.\n"
                                   "Bearbeitet den Ton, bevor er an den Treiber\n"
                                   "geht."},
    {help_for("audio_mute"), "Schaltet den Ton aus oder ein."},
    {help_for("audio_resampler_driver"), ""},
    {help_for("audio_resampler_driver", "CC"), "Resampling durch Kosinus-Faltung."},
    {help_for("audio_resampler_driver", "sinc"), "Resampling mit gefenstertem SINC."},
    {help_for("cheat_index_minus"), "Wählt den vorigen Cheat."},
    {help_for("cheat_index_plus"), "Wählt den nächsten Cheat."},
    {help_for("cheat_toggle"), "Schaltet den gewählten Cheat ein oder aus."},
    {help_for("exit_emulator"), "Taste, die Kestavane ordentlich beendet. Bei\n"
                                "einem harten Abbruch (SIGKILL usw.) wird der\n"
                                "RAM nicht gespeichert. Unter Unix beenden\n"
                                "auch SIGINT und SIGTERM das Programm\n"
                                "ordentlich."},
    {help_for("frame_advance"), "Geht in der Pause ein Bild weiter."},
    {help_for("hold_fast_forward"), "Zum Vorspulen gedrückt halten. Loslassen\n"
                                    "beendet das Vorspulen."},
    {help_for("input_driver"), "Eingabetreiber.\n"
                               " \n"
                               "Der Grafiktreiber kann einen anderen\n"
                               "Eingabetreiber vorgeben."},
    {help_for("input_driver", "linuxraw"), "Eingabetreiber linuxraw.\n"
                                           " \n"
                                           "Braucht ein aktives TTY und liest die\n"
                                           "Tastatur direkt von dort. Einfacher als\n"
                                           "udev, aber weniger flexibel: Mäuse gehen\n"
                                           "nicht.\n"
                                           " \n"
                                           "Nutzt die ältere Joystick-API\n"
                                           "(/dev/input/js*)."},
    {help_for("input_driver", "udev"), "Eingabetreiber udev.\n"
                                       " \n"
                                       "Läuft ohne X. Nutzt evdev für Gamepads, mit\n"
                                       "Hotplug und Vibration, wenn das Gerät sie\n"
                                       "hat, und auch für Tastaturen, Mäuse und\n"
                                       "Touchpads.\n"
                                       " \n"
                                       "Meist darf nur root auf /dev/input zugreifen\n"
                                       "(Modus 600). Eine udev-Regel kann den\n"
                                       "Zugriff auch anderen erlauben."},
    {help_for("l_x_plus"), "Achse eines Analogsticks.\n"
                           " \n"
                           "Wird wie eine Taste belegt. Eine echte\n"
                           "Analogachse wird auch analog gelesen.\n"
                           " \n"
                           "Positives X ist rechts.\n"
                           "Positives Y ist unten."},
    {help_for("load_content_default"), "Inhalt laden.\n"
                                       " \n"
                                       "Dazu brauchst du einen Core und eine\n"
                                       "Inhaltsdatei.\n"
                                       " \n"
                                       "Die Suche beginnt im 'Startordner für\n"
                                       "Dateien', sonst im Wurzelordner.\n"
                                       " \n"
                                       "Es erscheinen nur Dateitypen des zuletzt\n"
                                       "unter 'Core laden' gewählten Cores. Er\n"
                                       "öffnet dann den Inhalt."},
    {help_for("load_core"), "Core laden.\n"
                            " \n"
                            "Sucht einen libzelto-Core. Die Suche beginnt\n"
                            "im Core-Ordner, sonst im Wurzelordner.\n"
                            " \n"
                            "Ist dort ein Ordner eingestellt, ist er die\n"
                            "oberste Ebene. Ist es eine Datei, beginnt\n"
                            "die Suche in deren Ordner."},
    {help_for("load_recent"), "Inhalt aus dem Verlauf laden.\n"
                              " \n"
                              "Jeder geladene Inhalt kommt mit seinem Core\n"
                              "in den Verlauf.\n"
                              " \n"
                              "Der Verlauf liegt neben der Konfiguration\n"
                              "von Kestavane. Wurde beim Start keine\n"
                              "geladen, gibt es keinen Verlauf, auch nicht\n"
                              "im Hauptmenü."},
    {help_for("loadstate"), "Lädt den Spielstand."},
    {help_for("movie_record_toggle"), "Startet oder beendet die Aufnahme."},
    {help_for("netplay_flip_players"), "Tauscht die Spieler im Netplay."},
    {help_for("pause_toggle"), "Hält das Spiel an oder setzt es fort."},
    {help_for("reset"), "Startet den Inhalt neu."},
    {help_for("rewind"), "Zum Zurückspulen gedrückt halten.\n"
                         " \n"
                         "Das Zurückspulen muss erlaubt sein."},
    {help_for("savestate"), "Speichert den Spielstand."},
    {help_for("shader_next"), "Nimmt den nächsten Shader im Ordner."},
    {help_for("shader_prev"), "Nimmt den vorigen Shader im Ordner."},
    {help_for("slowmotion"), "Für Zeitlupe gedrückt halten."},
    {help_for("video_driver"), "Aktueller Grafiktreiber."},
    {help_for("video_driver", "d3d"), "Grafiktreiber Direct3D.\n"
                                      " \n"
                                      "Das Tempo von Software-Cores hängt vom\n"
                                      "D3D-Treiber der Grafikkarte ab."},
    {help_for("video_driver", "exynos"), "Grafiktreiber Exynos-G2D.\n"
                                         " \n"
                                         "Hardwarenah: Er kopiert das Bild mit dem\n"
                                         "G2D-Block der Exynos-SoCs von Samsung.\n"
                                         " \n"
                                         "Software-Cores sollten damit optimal laufen."},
    {help_for("video_driver", "gl"), "Grafiktreiber OpenGL.\n"
                                     " \n"
                                     "Erlaubt neben Software-Cores auch\n"
                                     "libzelto-GL-Cores.\n"
                                     " \n"
                                     "Das Tempo hängt bei beiden vom GL-Treiber\n"
                                     "der Grafikkarte ab."},
    {help_for("video_driver", "sdl"), "Grafiktreiber SDL.\n"
                                      " \n"
                                      "Zeichnet per Software mit SDL 1.2.\n"
                                      " \n"
                                      "Er ist eher langsam und nur als letzter\n"
                                      "Ausweg gedacht."},
    {help_for("video_driver", "sdl2"), "Grafiktreiber SDL 2.\n"
                                       " \n"
                                       "Zeichnet per Software mit SDL 2.\n"
                                       " \n"
                                       "Das Tempo hängt vom SDL der Plattform ab."},
    {help_for("video_driver", "sunxi"), "Grafiktreiber Sunxi-G2D.\n"
                                        " \n"
                                        "Hardwarenah: Er nutzt den G2D-Block der SoCs\n"
                                        "von Allwinner."},
    {help_for("video_shader_num_passes"), "Shader-Durchgänge.\n"
                                          " \n"
                                          "Kestavane kann Shader in mehreren\n"
                                          "Durchgängen kombinieren, jeden mit eigenem\n"
                                          "Filter und Faktor.\n"
                                          " \n"
                                          "Hier wählst du die Anzahl. Übernimmst du 0\n"
                                          "Durchgänge, gilt ein leerer Shader.\n"
                                          " \n"
                                          "Der Standardfilter wirkt beim Strecken des\n"
                                          "Bildes."},
    {help_for("video_shader_parameters"), "Shader-Parameter.\n"
                                          " \n"
                                          "Ändern den laufenden Shader direkt. Sie\n"
                                          "werden nicht in der CGP/GLSLP-Vorlage\n"
                                          "gespeichert."},
    {help_for("video_shader_preset"), "Shader-Vorlage laden.\n"
                                      " \n"
                                      "Lädt eine GLSL-Vorlage und passt das\n"
                                      "Shader-Menü daran an.\n"
                                      " \n"
                                      "Skaliert die Vorlage nicht einfach (relativ\n"
                                      "zur Quelle, X und Y gleich), kann der Faktor\n"
                                      "im Menü falsch sein."},
    {help_for("video_shader_preset_parameters"), "Parameter der Shader-Vorlage.\n"
                                                 " \n"
                                                 "Ändern die Vorlage, die gerade im Menü\n"
                                                 "steht."},
    {help_for("video_shader_scale_pass"), "Faktor dieses Durchgangs.\n"
                                          " \n"
                                          "Die Faktoren multiplizieren sich: zweimal 2x\n"
                                          "ergibt 4x.\n"
                                          " \n"
                                          "Hat der letzte Durchgang einen Faktor, wird\n"
                                          "das Ergebnis mit dem Standardfilter auf den\n"
                                          "Bildschirm gestreckt.\n"
                                          " \n"
                                          "Bei 'Egal' gilt 1x, im letzten Durchgang der\n"
                                          "ganze Bildschirm."},
    {HELP_KEY_ONSCREEN_KEYBOARD, "Zeigt oder verbirgt die Bildschirmtastatur."},
};

} // namespace

// Returns 0 when a row answers for the hash and -1 when none does, in which case the buffer is
// unchanged. HELP_KEY_WELCOME, for one, has no row here and gives -1, and so do both state-slot
// binds, as there is no row for "state_slot_increase". The key of "load_content_default" is that
// of HELP_KEY_LOADING_CONTENT, so one row serves both. None of the rows has a placeholder, so the
// texts are written just as they stand.
int menu_hash_get_help_de(uint32_t hash, std::span<char> buffer)
{
    // The table and its code page are template arguments, so the function named here already knows
    // its table and takes only a key when help_table_write calls it, up to twice. The code page is
    // Latin-1, which has the German umlauts and the sharp s but neither the euro sign nor German
    // quotation marks; new rows should keep to its characters, as the present ones do by quoting
    // with a plain '.
    return help_table_write(text_table_find<HELP, code_page::latin1>, hash, buffer);
}
