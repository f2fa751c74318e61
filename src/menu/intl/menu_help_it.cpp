// The help in Italian.
#include "menu/intl/menu_tables.h"

namespace {

// Maps help keys to Italian help texts and serves them through one lookup function at the end.
// Each row pairs a key with its text: help_for builds the key from a setting's label, or from a
// label and one of its values, while the HELP_KEY_ names cover general topics. A request arrives
// as a hash and a buffer, and the function passes both to help_table_write with a finder bound to
// this table. The table is constant, so calls share no state that changes. Four topic texts
// contain %s marks with no position numbers, so a reworded text must keep their count and order.
constexpr text_row HELP[] = {
    {help_for("audio_device"), "Sostituisce il dispositivo audio usato dal\n"
                               "driver. Dipende dal driver:\n"
                               " \n"
                               "ALSA vuole un dispositivo PCM.\n"
                               "OSS vuole un percorso (es. /dev/dsp)."},
    {help_for("audio_dsp_plugin"), "Plugin DSP audio.\n"
                                   "Elabora il suono prima di inviarlo al\n"
                                   "driver."},
    {help_for("audio_resampler_driver"), ""},
    {help_for("audio_resampler_driver", "CC"), "Ricampionamento a convoluzione con coseno."},
    {help_for("audio_resampler_driver", "sinc"), "Ricampionamento SINC con finestra."},
    {help_for("autosave_interval"), "Salva la SRAM non volatile a intervalli\n"
                                    "regolari.\n"
                                    " \n"
                                    "All'inizio è disattivato. L'intervallo si\n"
                                    "misura in secondi.\n"
                                    " \n"
                                    "Con 0 non c'è salvataggio automatico."},
    {help_for("config_save_on_exit"), "Salva la configurazione all'uscita, con le\n"
                                      "modifiche fatte nel menu. Sovrascrive il\n"
                                      "file.\n"
                                      " \n"
                                      "Gli #include e i commenti vanno persi.\n"
                                      " \n"
                                      "Se curi il file a mano, disattiva questa\n"
                                      "voce perché nulla lo cambi a tua insaputa."},
    {help_for("disk_next"), "Passa all'immagine disco successiva. Usalo\n"
                            "dopo aver espulso il disco.\n"
                            " \n"
                            "Per finire, reinserisci il disco."},
    {help_for("grab_mouse_toggle"), "Cattura o rilascia il mouse.\n"
                                    " \n"
                                    "Quando è catturato, Kestavane nasconde il\n"
                                    "puntatore e lo tiene dentro la finestra,\n"
                                    "così il movimento relativo funziona meglio."},
    {help_for("input_driver"), "Driver di input.\n"
                               " \n"
                               "Il driver video può imporne un altro."},
    {help_for("input_driver", "linuxraw"), "Driver di input linuxraw.\n"
                                           " \n"
                                           "Richiede un TTY attivo, da cui legge\n"
                                           "direttamente la tastiera. È più semplice di\n"
                                           "udev ma meno flessibile: non gestisce il\n"
                                           "mouse.\n"
                                           " \n"
                                           "Usa la vecchia API dei joystick\n"
                                           "(/dev/input/js*)."},
    {help_for("input_driver", "udev"), "Driver di input udev.\n"
                                       " \n"
                                       "Funziona senza X. Usa evdev per i gamepad,\n"
                                       "con collegamento a caldo e vibrazione se\n"
                                       "presente, e anche per tastiere, mouse e\n"
                                       "touchpad.\n"
                                       " \n"
                                       "In quasi tutte le distribuzioni solo root\n"
                                       "può usare /dev/input (modo 600). Una regola\n"
                                       "udev può dare accesso agli altri utenti."},
    {help_for("load_content_default"), "Carica contenuto.\n"
                                       " \n"
                                       "Servono un core e un file di contenuto.\n"
                                       " \n"
                                       "La ricerca parte da 'Cartella iniziale dei\n"
                                       "file' o, se non è impostata, dalla radice.\n"
                                       " \n"
                                       "Compaiono solo le estensioni dell'ultimo\n"
                                       "core scelto in 'Carica core', che aprirà il\n"
                                       "contenuto."},
    {help_for("load_core"), "Carica core.\n"
                            " \n"
                            "Cerca un core libzelto. Si parte dalla\n"
                            "cartella dei core o, se manca, dalla radice.\n"
                            " \n"
                            "Se l'impostazione è una cartella, sarà\n"
                            "quella più in alto. Se è un file, si parte\n"
                            "dalla cartella che lo contiene."},
    {help_for("load_recent"), "Carica un contenuto dalla cronologia.\n"
                              " \n"
                              "Ogni contenuto caricato entra nella\n"
                              "cronologia insieme al suo core.\n"
                              " \n"
                              "La cronologia sta accanto alla\n"
                              "configurazione di Kestavane. Se all'avvio\n"
                              "non ne è stata caricata una, la cronologia\n"
                              "non esiste e non compare nel menu."},
    {help_for("menu_toggle"), "Apre o chiude il menu."},
    {help_for("ruzidaze_log_level"), "Livello di log dei core (GET_LOG_INTERFACE).\n"
                                     " \n"
                                     "I messaggi di livello inferiore sono\n"
                                     "ignorati. Quelli DEBUG compaiono solo in\n"
                                     "modalità dettagliata (--verbose).\n"
                                     " \n"
                                     "DEBUG = 0\n"
                                     "INFO  = 1\n"
                                     "WARN  = 2\n"
                                     "ERROR = 3"},
    {help_for("shader_apply_changes"), "Applica gli shader.\n"
                                       " \n"
                                       "Usalo dopo aver cambiato le impostazioni:\n"
                                       "applicarle è costoso e non avviene da sé.\n"
                                       " \n"
                                       "Le impostazioni sono salvate in un file\n"
                                       "temporaneo (menu.cgp o menu.glslp) nella\n"
                                       "cartella degli shader e caricate da lì. Il\n"
                                       "file resta anche dopo l'uscita."},
    {help_for("state_slot_increase"), "Slot degli stati.\n"
                                      " \n"
                                      "Nello slot 0 il file è *.state (o quello\n"
                                      "indicato sulla riga di comando). Negli altri\n"
                                      "si aggiunge il numero dello slot."},
    {help_for("video_driver"), "Driver video attuale."},
    {help_for("video_driver", "d3d"), "Driver video Direct3D.\n"
                                      " \n"
                                      "Le prestazioni dei core software dipendono\n"
                                      "dal driver D3D della scheda grafica."},
    {help_for("video_driver", "exynos"), "Exynos-G2D Video Driver. \n"
                                         " \n"
                                         "This is a low-level Exynos video driver. \n"
                                         "Uses the G2D block in Samsung Exynos SoC \n"
                                         "for blit operations. \n"
                                         " \n"
                                         "Performance for software rendered cores \n"
                                         "should be optimal."},
    {help_for("video_driver", "gl"), "Driver video OpenGL.\n"
                                     " \n"
                                     "Permette di usare i core libzelto GL, oltre\n"
                                     "a quelli software.\n"
                                     " \n"
                                     "In entrambi i casi le prestazioni dipendono\n"
                                     "dal driver GL della scheda grafica."},
    {help_for("video_driver", "sdl"), "Driver video SDL.\n"
                                      " \n"
                                      "Disegna via software con SDL 1.2.\n"
                                      " \n"
                                      "Le prestazioni sono scarse: usalo solo come\n"
                                      "ultima risorsa."},
    {help_for("video_driver", "sdl2"), "Driver video SDL 2.\n"
                                       " \n"
                                       "Disegna via software con SDL 2.\n"
                                       " \n"
                                       "Le prestazioni dipendono dall'SDL della\n"
                                       "piattaforma."},
    {help_for("video_driver", "sunxi"), "Driver video Sunxi-G2D.\n"
                                        " \n"
                                        "È di basso livello: usa il blocco G2D dei\n"
                                        "SoC Allwinner."},
    {help_for("video_filter"), "Filtro video su CPU.\n"
                               " \n"
                               "È il percorso di una libreria dinamica."},
    {help_for("video_shader_filter_pass"), "Filtro hardware di questo passaggio.\n"
                                           " \n"
                                           "Con 'Indifferente' si usa il filtro\n"
                                           "predefinito."},
    {help_for("video_shader_num_passes"), "Passaggi di shader.\n"
                                          " \n"
                                          "Kestavane permette di combinare gli shader\n"
                                          "in più passaggi, ognuno con il suo filtro e\n"
                                          "la sua scala.\n"
                                          " \n"
                                          "Qui scegli quanti. Applicando 0 passaggi si\n"
                                          "usa uno shader vuoto.\n"
                                          " \n"
                                          "Il filtro predefinito serve per allargare\n"
                                          "l'immagine."},
    {help_for("video_shader_parameters"), "Parametri dello shader.\n"
                                          " \n"
                                          "Modificano direttamente lo shader attuale.\n"
                                          "Non sono salvati nel preset CGP/GLSLP."},
    {help_for("video_shader_pass"), "Percorso dello shader.\n"
                                    " \n"
                                    "Devono essere tutti dello stesso tipo (CG,\n"
                                    "GLSL o HLSL).\n"
                                    " \n"
                                    "La ricerca parte dalla cartella degli\n"
                                    "shader."},
    {help_for("video_shader_preset"), "Carica preset di shader.\n"
                                      " \n"
                                      "Carica un preset GLSL e aggiorna il menu\n"
                                      "degli shader.\n"
                                      " \n"
                                      "Se il preset non usa una scala semplice\n"
                                      "(relativa alla sorgente e uguale in X e Y),\n"
                                      "il fattore nel menu può essere inesatto."},
    {help_for("video_shader_preset_parameters"), "Parametri del preset.\n"
                                                 " \n"
                                                 "Modificano il preset presente nel menu."},
    {help_for("video_shader_scale_pass"), "Scala di questo passaggio.\n"
                                          " \n"
                                          "Le scale si accumulano: due passaggi a 2x\n"
                                          "danno 4x.\n"
                                          " \n"
                                          "Se l'ultimo ha una scala, il risultato è\n"
                                          "allargato allo schermo con il filtro\n"
                                          "predefinito.\n"
                                          " \n"
                                          "Con 'Indifferente' si usa 1x o, nell'ultimo\n"
                                          "passaggio, lo schermo intero."},
    {HELP_KEY_WELCOME, "Ti diamo il benvenuto in Kestavane\n"
                       " \n"
                       "Per saperne di più, vai su Aiuto.\n"},
    {HELP_KEY_EXTRACT, "Ti diamo il benvenuto in Kestavane\n"
                       " \n"
                       "Estrazione delle risorse in corso.\n"
                       "Può volerci un po'...\n"
                       " \n"
                       "Per saperne di più, vai su Aiuto.\n"},
    {HELP_KEY_CONTROLS, "Puoi usare il menu con questi comandi del\n"
                        "gamepad o della tastiera:\n"
                        " \n"},
    {HELP_KEY_INPUT_DEVICE, "Dispositivo di input.\n"
                            " \n"
                            "Sceglie, per nome, il gamepad di questo\n"
                            "utente."},
    {HELP_KEY_INPUT_DEVICE_TYPE, "Tipo di dispositivo di input.\n"
                                 " \n"
                                 "Sceglie che tipo di dispositivo vedrà il\n"
                                 "core."},
    {HELP_KEY_WHAT_IS_A_CORE, "Da solo Kestavane non fa nulla: bisogna\n"
                              "caricarvi un programma, che chiamiamo 'core\n"
                              "Ruzidaze' o 'core'.\n"
                              " \n"
                              "Scegline uno in 'Carica core'.\n"
                              " \n"
                              "Per procurarti dei core:\n"
                              "* Scaricali da\n"
                              "'%s' ->\n"
                              "'%s'.\n"
                              "* Copiali a mano in\n"
                              "'%s'."},
    {HELP_KEY_SCANNING_CONTENT, "Per cercare contenuti, vai su\n"
                                "'%s' e scegli\n"
                                "'%s' o '%s'.\n"
                                " \n"
                                "I file sono confrontati con il database e\n"
                                "quelli riconosciuti entrano in una\n"
                                "collezione.\n"
                                " \n"
                                "Poi li troverai subito in\n"
                                "'%s' ->\n"
                                "'%s'.\n"
                                " \n"
                                "NOTA: i contenuti di alcuni core non si\n"
                                "possono ancora analizzare."},
    {HELP_KEY_CHANGE_VIRTUAL_GAMEPAD, "Puoi cambiare il gamepad virtuale in\n"
                                      "'%s' -> '%s'.\n"
                                      "Lì scegli l'overlay, la dimensione e\n"
                                      "l'opacità dei tasti, ecc.\n"
                                      " \n"
                                      "NOTA: nel menu il gamepad virtuale è\n"
                                      "nascosto. Per vederlo, disattiva\n"
                                      "'%s'."},
    {HELP_KEY_AUDIO_VIDEO_TROUBLESHOOTING, "Per sincronizzare bene audio e video,\n"
                                           "Kestavane va calibrato sulla frequenza dello\n"
                                           "schermo.\n"
                                           " \n"
                                           "Se il suono gracchia o l'immagine si spezza,\n"
                                           "prova una di queste strade:\n"
                                           " \n"
                                           "a) In '%s' -> '%s' attiva\n"
                                           "'Threaded Video'. La frequenza non conterà\n"
                                           "più, ma l'immagine può essere meno fluida.\n"
                                           "b) In '%s' -> '%s' guarda\n"
                                           "'%s'.\n"
                                           "Attendi 2048 fotogrammi e premi 'OK'."},
};

} // namespace

// The hash has to be formed the way the keys in the table are, from the same label and, where
// there is one, the same value. For example, the key of help_for("video_driver", "gl") belongs to
// the OpenGL text, while help_for("video_driver") alone belongs to the short line about the
// current driver. Some settings have rows for single values, so a new value needs a row of its own
// to get a specific text. The span carries the buffer's size along with its address, so no
// separate length is passed.
int menu_hash_get_help_it(uint32_t hash, std::span<char> buffer)
{
    // The finder is not called here: it is handed over as a function, and help_table_write gets
    // the hash to use with it. HELP is a template argument, which is why the table must stay
    // constexpr at namespace scope; a table filled at run time would not compile here. The latin1
    // argument selects the code page for this language, so new texts should keep to characters
    // Latin-1 has: à, è and ù are in it, but curly quotes and the single-character ellipsis are
    // not. The int result goes back to the caller unchanged.
    return help_table_write(text_table_find<HELP, code_page::latin1>, hash, buffer);
}
