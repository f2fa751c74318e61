// The help in Spanish.
#include "menu/intl/menu_tables.h"

namespace {

// Pairs help keys with Spanish texts and offers one function that writes the text for a given key
// hash into a caller's buffer. The table is constant data, private to this translation unit, and
// the function is the way in from outside. A request passes through untouched: the function hands
// the hash, the buffer and a finder bound to this table to a shared helper, and returns that
// helper's result. No mutable state is kept here, so calls need no setup or order among
// themselves.
constexpr text_row HELP[] = {
    {help_for("assets_directory"), "Carpeta de recursos.\n"
                                   " \n"
                                   "Aquí buscan los menús, de forma\n"
                                   "predeterminada, las imágenes y demás\n"
                                   "recursos que cargan."},
    {help_for("audio_device"), "Sustituye el dispositivo de audio que usa el\n"
                               "controlador. Depende del controlador:\n"
                               " \n"
                               "ALSA espera un dispositivo PCM.\n"
                               "OSS espera una ruta (p. ej., /dev/dsp)."},
    {help_for("audio_dsp_plugin"), "Plugin DSP de audio.\n"
                                   "Procesa el sonido antes de enviarlo al\n"
                                   "controlador."},
    {help_for("audio_max_timing_skew"), "Desfase máximo de audio.\n"
                                        " \n"
                                        "Es lo máximo que puede cambiar la frecuencia\n"
                                        "de entrada. Auméntalo para admitir cambios\n"
                                        "grandes, como núcleos PAL en pantallas NTSC,\n"
                                        "a costa de alterar el tono.\n"
                                        " \n"
                                        "La frecuencia de entrada será:\n"
                                        "frecuencia * (1.0 +/- desfase máximo)"},
    {help_for("audio_mute"), "Silencia o activa el audio."},
    {help_for("audio_rate_control_delta"), "Ajuste de la frecuencia de audio.\n"
                                           " \n"
                                           "Con 0 se desactiva. Otro valor indica cuánto\n"
                                           "puede ajustarse la frecuencia de entrada\n"
                                           "sobre la marcha.\n"
                                           " \n"
                                           "La frecuencia de entrada será:\n"
                                           "frecuencia * (1.0 +/- ajuste)"},
    {help_for("audio_resampler_driver"), ""},
    {help_for("audio_resampler_driver", "CC"), "Remuestreo por convolución con coseno."},
    {help_for("audio_resampler_driver", "sinc"), "Remuestreo SINC con ventana."},
    {help_for("audio_volume"), "Volumen, en dB.\n"
                               " \n"
                               "0 dB es el volumen normal, sin ganancia.\n"
                               "Puedes cambiarlo mientras juegas con las\n"
                               "teclas de subir y bajar el volumen."},
    {help_for("autosave_interval"), "Guarda la SRAM no volátil a intervalos\n"
                                    "regulares.\n"
                                    " \n"
                                    "Viene desactivado. El intervalo se mide en\n"
                                    "segundos.\n"
                                    " \n"
                                    "Con 0 no hay autoguardado."},
    {help_for("block_sram_overwrite"), "Impide que se sobrescriba la SRAM al cargar\n"
                                       "un estado.\n"
                                       " \n"
                                       "Puede causar fallos en algunos juegos."},
    {help_for("camera_allow"), "Permite o impide que los núcleos usen la\n"
                               "cámara."},
    {help_for("cheat_index_minus"), "Elige el truco anterior."},
    {help_for("cheat_index_plus"), "Elige el truco siguiente."},
    {help_for("cheat_toggle"), "Activa o desactiva el truco elegido."},
    {help_for("config_save_on_exit"), "Guarda la configuración al salir, con los\n"
                                      "cambios hechos en el menú. Sobrescribe el\n"
                                      "archivo.\n"
                                      " \n"
                                      "No se conservan los #include ni los\n"
                                      "comentarios.\n"
                                      " \n"
                                      "Si mantienes el archivo a mano, desactívalo\n"
                                      "para que nada lo cambie a tus espaldas."},
    {help_for("core_specific_config"), "Carga un archivo de configuración distinto\n"
                                       "según el núcleo en uso."},
    {help_for("disk_eject_toggle"), "Expulsa o introduce el disco.\n"
                                    " \n"
                                    "Sirve para contenidos de varios discos."},
    {help_for("disk_next"), "Pasa a la siguiente imagen de disco. Úsalo\n"
                            "tras expulsar el disco.\n"
                            " \n"
                            "Para terminar, vuelve a introducirlo."},
    {help_for("dynamic_wallpapers_directory"), "Carpeta de fondos dinámicos.\n"
                                               " \n"
                                               "Guarda aquí los fondos que el menú carga\n"
                                               "según el contexto."},
    {help_for("enable_hotkey"), "Habilita las demás teclas rápidas.\n"
                                " \n"
                                "Si le asignas una tecla, un botón o un eje,\n"
                                "las demás teclas rápidas solo funcionan\n"
                                "mientras lo mantengas pulsado.\n"
                                " \n"
                                "Es útil con núcleos que usan gran parte del\n"
                                "teclado (ZELTO_KEYBOARD), donde las teclas\n"
                                "rápidas estorban."},
    {help_for("exit_emulator"), "Tecla para salir de Kestavane de forma\n"
                                "ordenada. Si lo cierras por la fuerza\n"
                                "(SIGKILL, etc.), no se guardará la RAM. En\n"
                                "sistemas Unix, SIGINT y SIGTERM también lo\n"
                                "cierran de forma ordenada."},
    {help_for("fastforward_ratio"), "Velocidad del avance rápido.\n"
                                    " \n"
                                    "Es la velocidad máxima a la que irá el\n"
                                    "contenido (p. ej., 5.0 con 60 fps pone el\n"
                                    "límite en 300 fps).\n"
                                    " \n"
                                    "Kestavane hace pausas para no superarla,\n"
                                    "pero el límite no es del todo exacto."},
    {help_for("frame_advance"), "Avanza un fotograma durante la pausa."},
    {help_for("grab_mouse_toggle"), "Captura o libera el ratón.\n"
                                    " \n"
                                    "Al capturarlo, Kestavane oculta el puntero y\n"
                                    "lo mantiene dentro de la ventana para que el\n"
                                    "movimiento relativo funcione mejor."},
    {help_for("hold_fast_forward"), "Mantén pulsado para avanzar rápido. Al\n"
                                    "soltar, vuelve la velocidad normal."},
    {help_for("input_autodetect_enable"), "Detección automática de mandos.\n"
                                          " \n"
                                          "Intenta configurar cada mando en cuanto lo\n"
                                          "conectas."},
    {help_for("input_axis_threshold"), "Umbral de los ejes.\n"
                                       " \n"
                                       "Cuánto hay que inclinar un eje para que\n"
                                       "cuente como una pulsación. Va de 0.0 a 1.0."},
    {help_for("input_driver"), "Controlador de entrada.\n"
                               " \n"
                               "El controlador de vídeo puede imponer otro\n"
                               "distinto."},
    {help_for("input_driver", "linuxraw"), "Controlador de entrada linuxraw.\n"
                                           " \n"
                                           "Necesita un TTY activo, del que lee el\n"
                                           "teclado directamente. Es más simple que\n"
                                           "udev, pero menos flexible: no admite\n"
                                           "ratones.\n"
                                           " \n"
                                           "Usa la antigua API de joysticks\n"
                                           "(/dev/input/js*)."},
    {help_for("input_driver", "udev"), "Controlador de entrada udev.\n"
                                       " \n"
                                       "Funciona sin X. Usa evdev para los mandos,\n"
                                       "con conexión en caliente y vibración si el\n"
                                       "mando la tiene, y también para teclados,\n"
                                       "ratones y paneles táctiles.\n"
                                       " \n"
                                       "En casi todas las distribuciones, solo root\n"
                                       "puede usar /dev/input (modo 600). Una regla\n"
                                       "de udev puede dar acceso a los demás\n"
                                       "usuarios."},
    {help_for("input_turbo_period"), "Periodo del turbo.\n"
                                     " \n"
                                     "Indica la rapidez con que se repiten los\n"
                                     "botones con turbo."},
    {help_for("l_x_plus"), "Eje de una palanca analógica.\n"
                           " \n"
                           "Se asigna como un botón, pero un eje\n"
                           "analógico de verdad se lee como analógico.\n"
                           " \n"
                           "X positivo es derecha.\n"
                           "Y positivo es abajo."},
    {help_for("load_content_default"), "Cargar contenido.\n"
                                       " \n"
                                       "Necesitas un núcleo y un archivo de\n"
                                       "contenido.\n"
                                       " \n"
                                       "El explorador empieza en 'Carpeta del\n"
                                       "explorador' o, si no la has elegido, en la\n"
                                       "raíz.\n"
                                       " \n"
                                       "Solo muestra las extensiones del último\n"
                                       "núcleo elegido en 'Cargar núcleo', y abre el\n"
                                       "contenido con él."},
    {help_for("load_core"), "Cargar núcleo.\n"
                            " \n"
                            "Busca un núcleo libzelto. El explorador\n"
                            "empieza en la carpeta de núcleos o, si no la\n"
                            "hay, en la raíz.\n"
                            " \n"
                            "Si ese ajuste es una carpeta, será la\n"
                            "carpeta superior. Si es un archivo, se\n"
                            "empieza en la carpeta que lo contiene."},
    {help_for("load_recent"), "Cargar contenido del historial.\n"
                              " \n"
                              "Cada contenido que cargas se apunta en el\n"
                              "historial junto con su núcleo.\n"
                              " \n"
                              "El historial se guarda junto a la\n"
                              "configuración de Kestavane. Si no se cargó\n"
                              "ninguna al iniciar, no hay historial ni\n"
                              "aparece en el menú principal."},
    {help_for("loadstate"), "Carga el estado."},
    {help_for("location_allow"), "Permite o impide que los núcleos conozcan tu\n"
                                 "ubicación."},
    {help_for("log_verbosity"), "Activa o desactiva el registro detallado de\n"
                                "la interfaz."},
    {help_for("lumo_show_start_screen"), "Muestra la pantalla de inicio en el menú. Se\n"
                                         "desactiva sola tras verla por primera vez.\n"
                                         " \n"
                                         "El cambio solo se conserva con 'Guardar\n"
                                         "configuración al salir'."},
    {help_for("menu_toggle"), "Abre o cierra el menú."},
    {help_for("movie_record_toggle"), "Inicia o detiene la grabación."},
    {help_for("netplay_flip_players"), "Intercambia los jugadores en red."},
    {help_for("overlay_next"), "Pasa a la siguiente superposición.\n"
                               " \n"
                               "Tras la última vuelve a la primera."},
    {help_for("pause_nonactive"), "Pausa el juego cuando la ventana pierde el\n"
                                  "foco."},
    {help_for("pause_toggle"), "Pausa o reanuda el juego."},
    {help_for("perfcnt_enable"), "Activa o desactiva los contadores de\n"
                                 "rendimiento de la interfaz."},
    {help_for("reset"), "Reinicia el contenido."},
    {help_for("rewind"), "Mantén pulsado para rebobinar.\n"
                         " \n"
                         "El rebobinado debe estar activado."},
    {help_for("rewind_enable"), "Activa el rebobinado.\n"
                                " \n"
                                "Reduce el rendimiento, por eso viene\n"
                                "desactivado."},
    {help_for("rewind_granularity"), "Paso de rebobinado.\n"
                                     " \n"
                                     "Rebobina varios fotogramas de una vez, y por\n"
                                     "tanto más deprisa."},
    {help_for("ruzidaze_dir_path"), "Carpeta de núcleos.\n"
                                    " \n"
                                    "Aquí se buscan los núcleos libzelto."},
    {help_for("ruzidaze_log_level"), "Nivel de registro de los núcleos\n"
                                     "(GET_LOG_INTERFACE).\n"
                                     " \n"
                                     "Se ignoran los mensajes de nivel inferior.\n"
                                     "Los de DEBUG solo se ven en modo detallado\n"
                                     "(--verbose).\n"
                                     " \n"
                                     "DEBUG = 0\n"
                                     "INFO  = 1\n"
                                     "WARN  = 2\n"
                                     "ERROR = 3"},
    {help_for("savefile_directory"), "Carpeta de partidas.\n"
                                     " \n"
                                     "Aquí se guardan las partidas (*.srm) y\n"
                                     "archivos afines, como .bsv, .rt o .psrm.\n"
                                     " \n"
                                     "La línea de comandos tiene prioridad sobre\n"
                                     "este ajuste."},
    {help_for("savestate"), "Guarda el estado."},
    {help_for("savestate_auto_save"), "Guarda un estado al cerrar Kestavane.\n"
                                      " \n"
                                      "Se cargará al iniciar si activas 'Cargar\n"
                                      "estado automáticamente'."},
    {help_for("savestate_directory"), "Carpeta de estados.\n"
                                      " \n"
                                      "Aquí se guardan los estados (*.state).\n"
                                      " \n"
                                      "La línea de comandos tiene prioridad sobre\n"
                                      "este ajuste."},
    {help_for("screenshot"), "Captura la pantalla."},
    {help_for("screenshot_directory"), "Carpeta de capturas.\n"
                                       " \n"
                                       "Aquí se guardan las capturas de pantalla."},
    {help_for("shader_apply_changes"), "Aplicar shaders.\n"
                                       " \n"
                                       "Úsalo tras cambiar los ajustes de shaders:\n"
                                       "aplicarlos es costoso y no se hace solo.\n"
                                       " \n"
                                       "Los ajustes se guardan en un archivo\n"
                                       "temporal (menu.cgp o menu.glslp) de la\n"
                                       "carpeta de shaders, y se cargan desde él. El\n"
                                       "archivo se conserva al salir."},
    {help_for("shader_next"), "Aplica el siguiente shader de la carpeta."},
    {help_for("shader_prev"), "Aplica el shader anterior de la carpeta."},
    {help_for("slowmotion"), "Mantén pulsado para ir a cámara lenta."},
    {help_for("slowmotion_ratio"), "Factor de cámara lenta.\n"
                                   " \n"
                                   "El contenido irá tantas veces más despacio."},
    {help_for("state_slot_increase"), "Ranuras de estado.\n"
                                      " \n"
                                      "En la ranura 0, el archivo es *.state (o el\n"
                                      "indicado en la línea de comandos). En las\n"
                                      "demás se le añade el número de la ranura."},
    {help_for("system_directory"), "Carpeta de sistema.\n"
                                   " \n"
                                   "Los núcleos buscan aquí las BIOS, su propia\n"
                                   "configuración, etc."},
    {help_for("turbo"), "Turbo.\n"
                        " \n"
                        "Si lo mantienes y pulsas otro botón, ese\n"
                        "botón se repetirá solo.\n"
                        " \n"
                        "La repetición termina al soltar ese botón\n"
                        "(no el de turbo)."},
    {help_for("video_black_frame_insertion"), "Inserta un fotograma negro entre cada dos.\n"
                                              " \n"
                                              "Elimina las estelas al jugar a 60 Hz en un\n"
                                              "monitor de 120 Hz.\n"
                                              " \n"
                                              "Configura la frecuencia de refresco como si\n"
                                              "fuera de 60 Hz (la mitad)."},
    {help_for("video_crop_overscan"), "Recorta los bordes de sobrebarrido.\n"
                                      " \n"
                                      "El efecto exacto depende del núcleo."},
    {help_for("video_disable_composition"), "Desactiva la composición del escritorio. Por\n"
                                            "ahora, solo en Windows Vista/7."},
    {help_for("video_driver"), "Controlador de vídeo actual."},
    {help_for("video_driver", "d3d"), "Controlador de vídeo Direct3D.\n"
                                      " \n"
                                      "El rendimiento de los núcleos por software\n"
                                      "depende del controlador D3D de tu tarjeta\n"
                                      "gráfica."},
    {help_for("video_driver", "exynos"), "Controlador de vídeo Exynos-G2D.\n"
                                         " \n"
                                         "Es de bajo nivel: copia la imagen con el\n"
                                         "bloque G2D de los SoC Samsung Exynos.\n"
                                         " \n"
                                         "El rendimiento de los núcleos por software\n"
                                         "debería ser óptimo."},
    {help_for("video_driver", "gl"), "Controlador de vídeo OpenGL.\n"
                                     " \n"
                                     "Admite núcleos libzelto GL, además de los\n"
                                     "que dibujan por software.\n"
                                     " \n"
                                     "En ambos casos, el rendimiento depende del\n"
                                     "controlador GL de tu tarjeta gráfica."},
    {help_for("video_driver", "sdl"), "Controlador de vídeo SDL.\n"
                                      " \n"
                                      "Dibuja por software con SDL 1.2.\n"
                                      " \n"
                                      "Su rendimiento es bajo: úsalo solo como\n"
                                      "último recurso."},
    {help_for("video_driver", "sdl2"), "Controlador de vídeo SDL 2.\n"
                                       " \n"
                                       "Dibuja por software con SDL 2.\n"
                                       " \n"
                                       "El rendimiento depende del SDL de tu\n"
                                       "plataforma."},
    {help_for("video_driver", "sunxi"), "Controlador de vídeo Sunxi-G2D.\n"
                                        " \n"
                                        "Es de bajo nivel: usa el bloque G2D de los\n"
                                        "SoC Allwinner."},
    {help_for("video_filter"), "Filtro de vídeo por CPU.\n"
                               " \n"
                               "Es la ruta de una biblioteca dinámica."},
    {help_for("video_frame_delay"), "Milisegundos de espera entre la sincronía\n"
                                    "vertical y la ejecución del núcleo.\n"
                                    " \n"
                                    "Puede reducir la latencia, con más riesgo de\n"
                                    "tirones.\n"
                                    " \n"
                                    "El máximo es 15."},
    {help_for("video_fullscreen"), "Activa o desactiva la pantalla completa."},
    {help_for("video_gpu_screenshot"), "Si es posible, captura la imagen con los\n"
                                       "shaders aplicados."},
    {help_for("video_hard_sync"), "Intenta sincronizar estrictamente la CPU y\n"
                                  "la GPU.\n"
                                  " \n"
                                  "Puede reducir la latencia a costa del\n"
                                  "rendimiento."},
    {help_for("video_hard_sync_frames"), "Fotogramas que la CPU puede adelantar a la\n"
                                         "GPU con la sincronía estricta.\n"
                                         " \n"
                                         "El máximo es 3.\n"
                                         " \n"
                                         "0: sincroniza de inmediato.\n"
                                         "1: sincroniza con el fotograma anterior.\n"
                                         "2: etc."},
    {help_for("video_monitor_index"), "Monitor preferido.\n"
                                      " \n"
                                      "Con 0 (predeterminado) no hay preferencia.\n"
                                      "Desde 1 (el primer monitor), Kestavane\n"
                                      "intentará usar ese."},
    {help_for("video_refresh_rate_auto"), "Frecuencia exacta del monitor (Hz). Con ella\n"
                                          "se calcula la frecuencia de entrada del\n"
                                          "audio:\n"
                                          " \n"
                                          "frecuencia del juego * refresco del monitor\n"
                                          "/ refresco del juego\n"
                                          " \n"
                                          "Si el núcleo no indica sus valores, se\n"
                                          "suponen los de NTSC.\n"
                                          " \n"
                                          "Debe rondar los 60 Hz para que el tono no\n"
                                          "cambie mucho. Si tu monitor no va a unos 60\n"
                                          "Hz, desactiva la sincronía vertical y no\n"
                                          "toques este valor."},
    {help_for("video_rotation"), "Fuerza una rotación de la pantalla.\n"
                                 " \n"
                                 "Se suma a la que pida el núcleo (ver\n"
                                 "'Permitir rotación')."},
    {help_for("video_scale"), "Resolución a pantalla completa.\n"
                              " \n"
                              "Con 0 se usa la del entorno."},
    {help_for("video_scale_integer"), "Escala la imagen solo en múltiplos enteros.\n"
                                      " \n"
                                      "El tamaño base depende de la geometría y la\n"
                                      "relación de aspecto del sistema.\n"
                                      " \n"
                                      "Si no se fuerza la relación de aspecto, X e\n"
                                      "Y se escalan por separado."},
    {help_for("video_shader_filter_pass"), "Filtro por hardware de esta pasada.\n"
                                           " \n"
                                           "Con 'Indiferente' se usa el filtro\n"
                                           "predeterminado."},
    {help_for("video_shader_num_passes"), "Pasadas de shaders.\n"
                                          " \n"
                                          "Kestavane permite combinar shaders en varias\n"
                                          "pasadas, cada una con su filtro y su escala.\n"
                                          " \n"
                                          "Aquí eliges cuántas. Si aplicas 0 pasadas,\n"
                                          "se usa un shader vacío.\n"
                                          " \n"
                                          "El filtro predeterminado se usa al estirar\n"
                                          "la imagen."},
    {help_for("video_shader_parameters"), "Parámetros de shader.\n"
                                          " \n"
                                          "Cambian directamente el shader actual. No se\n"
                                          "guardan en el preajuste CGP/GLSLP."},
    {help_for("video_shader_pass"), "Ruta del shader.\n"
                                    " \n"
                                    "Todos deben ser del mismo tipo (CG, GLSL o\n"
                                    "HLSL).\n"
                                    " \n"
                                    "El explorador empieza en la carpeta de\n"
                                    "shaders."},
    {help_for("video_shader_preset"), "Cargar preajuste de shaders.\n"
                                      " \n"
                                      "Carga un preajuste GLSL y actualiza el menú\n"
                                      "de shaders.\n"
                                      " \n"
                                      "Si el preajuste no usa una escala simple\n"
                                      "(relativa al origen e igual en X e Y), el\n"
                                      "factor del menú puede ser inexacto."},
    {help_for("video_shader_preset_parameters"), "Parámetros del preajuste.\n"
                                                 " \n"
                                                 "Cambian el preajuste que hay en el menú."},
    {help_for("video_shader_scale_pass"), "Escala de esta pasada.\n"
                                          " \n"
                                          "Las escalas se acumulan: dos pasadas a 2x\n"
                                          "dan 4x.\n"
                                          " \n"
                                          "Si la última tiene escala, el resultado se\n"
                                          "estira a la pantalla con el filtro\n"
                                          "predeterminado.\n"
                                          " \n"
                                          "Con 'Indiferente' se usa 1x o, en la última\n"
                                          "pasada, la pantalla entera."},
    {help_for("video_swap_interval"), "Intervalo de sincronía vertical.\n"
                                      " \n"
                                      "Cambia la imagen cada tantos refrescos.\n"
                                      "Sirve para reducir a la mitad la frecuencia\n"
                                      "del monitor."},
    {help_for("video_threaded"), "Ejecuta el vídeo en otro hilo.\n"
                                 " \n"
                                 "Puede mejorar el rendimiento, a costa de más\n"
                                 "latencia y tirones."},
    {help_for("video_vsync"), "Sincronía vertical."},
    {help_for("volume_down"), "Baja el volumen."},
    {help_for("volume_up"), "Sube el volumen."},
    {HELP_KEY_WELCOME, "Te damos la bienvenida a Kestavane\n"
                       " \n"
                       "Para saber más, ve a Ayuda.\n"},
    {HELP_KEY_EXTRACT, "Te damos la bienvenida a Kestavane\n"
                       " \n"
                       "Extrayendo los recursos.\n"
                       "Puede tardar un poco...\n"
                       " \n"
                       "Para saber más, ve a Ayuda.\n"},
    {HELP_KEY_CONTROLS, "Puedes manejar el menú con estos controles\n"
                        "del mando o del teclado:\n"
                        " \n"},
    {HELP_KEY_ONSCREEN_KEYBOARD, "Muestra u oculta el teclado en pantalla."},
    {HELP_KEY_INPUT_DEVICE, "Dispositivo de entrada.\n"
                            " \n"
                            "Elige, por su nombre, el mando de este\n"
                            "usuario."},
    {HELP_KEY_INPUT_DEVICE_TYPE, "Tipo de dispositivo de entrada.\n"
                                 " \n"
                                 "Elige qué tipo de dispositivo verá el\n"
                                 "núcleo."},
    {HELP_KEY_WHAT_IS_A_CORE, "Kestavane no hace nada por sí solo: hay que\n"
                              "cargar en él un programa, al que llamamos\n"
                              "'núcleo Ruzidaze' o 'núcleo'.\n"
                              " \n"
                              "Elige uno en 'Cargar núcleo'.\n"
                              " \n"
                              "Para conseguir núcleos:\n"
                              "* Descárgalos en\n"
                              "'%s' ->\n"
                              "'%s'.\n"
                              "* Cópialos a mano en\n"
                              "'%s'."},
    {HELP_KEY_SCANNING_CONTENT, "Para buscar contenido, ve a\n"
                                "'%s' y elige\n"
                                "'%s' o '%s'.\n"
                                " \n"
                                "Los archivos se comparan con la base de\n"
                                "datos, y los que coinciden se añaden a una\n"
                                "colección.\n"
                                " \n"
                                "Luego los tendrás a mano en\n"
                                "'%s' ->\n"
                                "'%s'.\n"
                                " \n"
                                "NOTA: el contenido de algunos núcleos aún no\n"
                                "se puede analizar."},
    {HELP_KEY_CHANGE_VIRTUAL_GAMEPAD, "Puedes cambiar el mando virtual en\n"
                                      "'%s' -> '%s'.\n"
                                      "Allí eliges la superposición, el tamaño y la\n"
                                      "opacidad de los botones, etc.\n"
                                      " \n"
                                      "NOTA: el mando virtual se oculta en el menú.\n"
                                      "Para verlo, desactiva\n"
                                      "'%s'."},
    {HELP_KEY_AUDIO_VIDEO_TROUBLESHOOTING, "Para sincronizar bien audio y vídeo,\n"
                                           "Kestavane debe calibrarse con la frecuencia\n"
                                           "de tu pantalla.\n"
                                           " \n"
                                           "Si el sonido cruje o la imagen se parte,\n"
                                           "prueba una de estas opciones:\n"
                                           " \n"
                                           "a) En '%s' -> '%s', activa\n"
                                           "'Vídeo en otro hilo'. La frecuencia ya no\n"
                                           "importará, pero la imagen puede ser menos\n"
                                           "fluida.\n"
                                           "b) En '%s' -> '%s', mira\n"
                                           "'%s'.\n"
                                           "Espera 2048 fotogramas y pulsa 'Aceptar'."},
};

} // namespace

// The hash must be built the same way as the keys in HELP, since it is the sole thing that selects
// a row: the hash of help_for("video_driver", "gl") stands for the OpenGL text, not for the
// general video_driver one. The span carries its own length, so the size of the caller's memory
// travels with the pointer, and that memory must stay valid for the whole call. This function does
// not fill in any %s itself. The int comes straight from help_table_write, so its meaning is set
// there.
int menu_hash_get_help_es(uint32_t hash, std::span<char> buffer)
{
    // The finder is passed, not called: help_table_write gets it together with the hash, so the
    // lookup is left to that helper. Table and code page are template arguments, fixed at compile
    // time, which is why neither appears among the run-time arguments; HELP can serve as one
    // because it is a constexpr array with static storage. The accented letters used in the rows,
    // such as á, í and ñ, all exist in Latin-1. A new text should keep to that set: a typographic
    // ellipsis or curly quote has no code there, hence the three plain dots in the extraction
    // message.
    return help_table_write(text_table_find<HELP, code_page::latin1>, hash, buffer);
}
