// The help in Portuguese.
#include "menu/intl/menu_tables.h"

namespace {

// Holds the Portuguese help texts by key and hands them out through a single function, which joins
// the table to the common help writer. The keys are constants worked out at compile time from a
// setting's label, or from a label plus a value for drivers and resamplers, and a few HELP_KEY_
// topics close the table. Texts are adjacent string literals that the compiler joins, broken by
// hand into short lines, with a line holding one space as the gap between paragraphs. A literal
// without its \n therefore runs straight into the next one. The rows follow label order, which
// makes a duplicate key easier to spot when adding one.
constexpr text_row HELP[] = {
    {help_for("assets_directory"), "Pasta de recursos.\n"
                                   " \n"
                                   "É aqui que os menus procuram, por padrão, as\n"
                                   "imagens e os outros recursos que carregam."},
    {help_for("audio_device"), "Substitui o dispositivo de áudio usado pelo\n"
                               "driver. Depende do driver:\n"
                               " \n"
                               "O ALSA espera um dispositivo PCM.\n"
                               "O OSS espera um caminho (ex.: /dev/dsp)."},
    {help_for("audio_dsp_plugin"), "Plugin DSP de áudio.\n"
                                   "Processa o som antes de enviá-lo ao driver."},
    {help_for("audio_max_timing_skew"), "Desvio máximo de áudio.\n"
                                        " \n"
                                        "É o máximo que a taxa de entrada pode mudar.\n"
                                        "Aumente-o para aceitar mudanças grandes,\n"
                                        "como cores PAL em telas NTSC, ao custo de\n"
                                        "alterar o tom.\n"
                                        " \n"
                                        "A taxa de entrada será:\n"
                                        "taxa * (1.0 +/- desvio máximo)"},
    {help_for("audio_mute"), "Silencia ou reativa o áudio."},
    {help_for("audio_rate_control_delta"), "Ajuste da taxa de áudio.\n"
                                           " \n"
                                           "Com 0, fica desativado. Outro valor indica\n"
                                           "quanto a taxa de entrada pode ser ajustada\n"
                                           "durante o jogo.\n"
                                           " \n"
                                           "A taxa de entrada será:\n"
                                           "taxa * (1.0 +/- ajuste)"},
    {help_for("audio_resampler_driver"), ""},
    {help_for("audio_resampler_driver", "CC"), "Reamostragem por convolução com cosseno."},
    {help_for("audio_resampler_driver", "sinc"), "Reamostragem SINC com janela."},
    {help_for("audio_volume"), "Volume, em dB.\n"
                               " \n"
                               "0 dB é o volume normal, sem ganho. Você pode\n"
                               "mudá-lo durante o jogo com as teclas de\n"
                               "aumentar e diminuir o volume."},
    {help_for("autosave_interval"), "Salva a SRAM não volátil em intervalos\n"
                                    "regulares.\n"
                                    " \n"
                                    "Vem desativado. O intervalo é medido em\n"
                                    "segundos.\n"
                                    " \n"
                                    "Com 0, não há salvamento automático."},
    {help_for("block_sram_overwrite"), "Impede que a SRAM seja sobrescrita ao\n"
                                       "carregar um estado.\n"
                                       " \n"
                                       "Pode causar falhas em alguns jogos."},
    {help_for("camera_allow"), "Permite ou impede que os cores usem a\n"
                               "câmera."},
    {help_for("cheat_index_minus"), "Escolhe o cheat anterior."},
    {help_for("cheat_index_plus"), "Escolhe o próximo cheat."},
    {help_for("cheat_toggle"), "Ativa ou desativa o cheat escolhido."},
    {help_for("config_save_on_exit"), "Salva a configuração ao sair, com as\n"
                                      "mudanças feitas no menu. Sobrescreve o\n"
                                      "arquivo.\n"
                                      " \n"
                                      "Os #include e os comentários não são\n"
                                      "mantidos.\n"
                                      " \n"
                                      "Se você edita o arquivo à mão, desative isto\n"
                                      "para que nada o altere sem aviso."},
    {help_for("core_specific_config"), "Carrega um arquivo de configuração diferente\n"
                                       "conforme o core em uso."},
    {help_for("disk_eject_toggle"), "Ejeta ou insere o disco.\n"
                                    " \n"
                                    "Serve para conteúdos de vários discos."},
    {help_for("disk_next"), "Passa para a próxima imagem de disco. Use\n"
                            "depois de ejetar o disco.\n"
                            " \n"
                            "Para terminar, insira-o de novo."},
    {help_for("dynamic_wallpapers_directory"), "Pasta de papéis de parede dinâmicos.\n"
                                               " \n"
                                               "Guarde aqui as imagens que o menu carrega\n"
                                               "conforme o contexto."},
    {help_for("enable_hotkey"), "Habilita as outras teclas de atalho.\n"
                                " \n"
                                "Se tiver uma tecla, um botão ou um eixo\n"
                                "atribuído, os outros atalhos só funcionam\n"
                                "enquanto ele estiver pressionado.\n"
                                " \n"
                                "É útil com cores que usam boa parte do\n"
                                "teclado (ZELTO_KEYBOARD), onde os atalhos\n"
                                "atrapalham."},
    {help_for("exit_emulator"), "Tecla para sair do Kestavane com segurança.\n"
                                "Se ele for encerrado à força (SIGKILL etc.),\n"
                                "a RAM não será salva. Em sistemas Unix,\n"
                                "SIGINT e SIGTERM também o encerram com\n"
                                "segurança."},
    {help_for("fastforward_ratio"), "Velocidade do avanço rápido.\n"
                                    " \n"
                                    "É a velocidade máxima do conteúdo (ex.: 5.0\n"
                                    "com 60 fps limita a 300 fps).\n"
                                    " \n"
                                    "O Kestavane faz pausas para não\n"
                                    "ultrapassá-la, mas o limite não é totalmente\n"
                                    "exato."},
    {help_for("frame_advance"), "Avança um quadro durante a pausa."},
    {help_for("grab_mouse_toggle"), "Captura ou solta o mouse.\n"
                                    " \n"
                                    "Ao capturá-lo, o Kestavane oculta o ponteiro\n"
                                    "e o mantém dentro da janela, para que o\n"
                                    "movimento relativo funcione melhor."},
    {help_for("hold_fast_forward"), "Segure para avançar rápido. Ao soltar, a\n"
                                    "velocidade volta ao normal."},
    {help_for("input_autodetect_enable"), "Detecção automática de controles.\n"
                                          " \n"
                                          "Tenta configurar cada controle assim que ele\n"
                                          "é conectado."},
    {help_for("input_axis_threshold"), "Limiar dos eixos.\n"
                                       " \n"
                                       "Quanto é preciso inclinar um eixo para valer\n"
                                       "como um botão. Vai de 0.0 a 1.0."},
    {help_for("input_driver"), "Driver de entrada.\n"
                               " \n"
                               "O driver de vídeo pode impor outro."},
    {help_for("input_driver", "linuxraw"), "Driver de entrada linuxraw.\n"
                                           " \n"
                                           "Precisa de um TTY ativo, do qual lê o\n"
                                           "teclado diretamente. É mais simples que o\n"
                                           "udev, mas menos flexível: não aceita mouses.\n"
                                           " \n"
                                           "Usa a antiga API de joysticks\n"
                                           "(/dev/input/js*)."},
    {help_for("input_driver", "udev"), "Driver de entrada udev.\n"
                                       " \n"
                                       "Funciona sem o X. Usa o evdev para os\n"
                                       "controles, com conexão a quente e vibração\n"
                                       "se o controle tiver, e também para teclados,\n"
                                       "mouses e touchpads.\n"
                                       " \n"
                                       "Na maioria das distribuições, só o root pode\n"
                                       "usar /dev/input (modo 600). Uma regra do\n"
                                       "udev pode liberar o acesso aos outros\n"
                                       "usuários."},
    {help_for("input_turbo_period"), "Período do turbo.\n"
                                     " \n"
                                     "Indica a rapidez com que os botões com turbo\n"
                                     "se repetem."},
    {help_for("l_x_plus"), "Eixo de um analógico.\n"
                           " \n"
                           "É atribuído como um botão, mas um eixo\n"
                           "analógico de verdade é lido como analógico.\n"
                           " \n"
                           "X positivo é direita.\n"
                           "Y positivo é baixo."},
    {help_for("load_content_default"), "Carregar conteúdo.\n"
                                       " \n"
                                       "Você precisa de um core e de um arquivo de\n"
                                       "conteúdo.\n"
                                       " \n"
                                       "O navegador começa em 'Pasta do navegador'\n"
                                       "ou, se ela não foi escolhida, na raiz.\n"
                                       " \n"
                                       "Ele só mostra as extensões do último core\n"
                                       "escolhido em 'Carregar core', e abre o\n"
                                       "conteúdo com ele."},
    {help_for("load_core"), "Carregar core.\n"
                            " \n"
                            "Procura um core libzelto. O navegador começa\n"
                            "na pasta de cores ou, se não houver, na\n"
                            "raiz.\n"
                            " \n"
                            "Se essa opção for uma pasta, ela será a\n"
                            "pasta superior. Se for um arquivo, começa na\n"
                            "pasta que o contém."},
    {help_for("load_recent"), "Carregar conteúdo do histórico.\n"
                              " \n"
                              "Cada conteúdo carregado entra no histórico\n"
                              "junto com o seu core.\n"
                              " \n"
                              "O histórico fica ao lado da configuração do\n"
                              "Kestavane. Se nenhuma foi carregada ao\n"
                              "iniciar, não há histórico e ele não aparece\n"
                              "no menu principal."},
    {help_for("loadstate"), "Carrega o estado."},
    {help_for("location_allow"), "Permite ou impede que os cores saibam a sua\n"
                                 "localização."},
    {help_for("log_verbosity"), "Ativa ou desativa o registro detalhado da\n"
                                "interface."},
    {help_for("lumo_show_start_screen"), "Mostra a tela inicial no menu. Desativa-se\n"
                                         "sozinha depois de vista pela primeira vez.\n"
                                         " \n"
                                         "A mudança só é mantida com 'Salvar\n"
                                         "configuração ao sair'."},
    {help_for("menu_toggle"), "Abre ou fecha o menu."},
    {help_for("movie_record_toggle"), "Inicia ou para a gravação."},
    {help_for("netplay_flip_players"), "Troca os jogadores no jogo em rede."},
    {help_for("overlay_next"), "Passa para a próxima sobreposição.\n"
                               " \n"
                               "Depois da última, volta à primeira."},
    {help_for("pause_nonactive"), "Pausa o jogo quando a janela perde o foco."},
    {help_for("pause_toggle"), "Pausa ou retoma o jogo."},
    {help_for("perfcnt_enable"), "Ativa ou desativa os contadores de\n"
                                 "desempenho da interface."},
    {help_for("reset"), "Reinicia o conteúdo."},
    {help_for("rewind"), "Segure para retroceder.\n"
                         " \n"
                         "O retrocesso precisa estar ativado."},
    {help_for("rewind_enable"), "Ativa o retrocesso.\n"
                                " \n"
                                "Reduz o desempenho, por isso vem desativado."},
    {help_for("rewind_granularity"), "Passo do retrocesso.\n"
                                     " \n"
                                     "Retrocede vários quadros de uma vez e,\n"
                                     "portanto, mais depressa."},
    {help_for("ruzidaze_dir_path"), "Pasta de cores.\n"
                                    " \n"
                                    "É aqui que os cores libzelto são procurados."},
    {help_for("ruzidaze_log_level"), "Nível de registro dos cores\n"
                                     "(GET_LOG_INTERFACE).\n"
                                     " \n"
                                     "As mensagens de nível menor são ignoradas.\n"
                                     "As de DEBUG só aparecem no modo detalhado\n"
                                     "(--verbose).\n"
                                     " \n"
                                     "DEBUG = 0\n"
                                     "INFO  = 1\n"
                                     "WARN  = 2\n"
                                     "ERROR = 3"},
    {help_for("savefile_directory"), "Pasta de jogos salvos.\n"
                                     " \n"
                                     "Aqui ficam os jogos salvos (*.srm) e\n"
                                     "arquivos afins, como .bsv, .rt ou .psrm.\n"
                                     " \n"
                                     "A linha de comando tem prioridade sobre esta\n"
                                     "opção."},
    {help_for("savestate"), "Salva o estado."},
    {help_for("savestate_auto_save"), "Salva um estado ao fechar o Kestavane.\n"
                                      " \n"
                                      "Ele será carregado se você ativar 'Carregar\n"
                                      "estado ao iniciar'."},
    {help_for("savestate_directory"), "Pasta de estados.\n"
                                      " \n"
                                      "Aqui ficam os estados (*.state).\n"
                                      " \n"
                                      "A linha de comando tem prioridade sobre esta\n"
                                      "opção."},
    {help_for("screenshot"), "Captura a tela."},
    {help_for("screenshot_directory"), "Pasta de capturas.\n"
                                       " \n"
                                       "Aqui ficam as capturas de tela."},
    {help_for("shader_apply_changes"), "Aplicar shaders.\n"
                                       " \n"
                                       "Use depois de mudar as opções de shaders:\n"
                                       "aplicá-las é demorado e não acontece\n"
                                       "sozinho.\n"
                                       " \n"
                                       "As opções são salvas em um arquivo\n"
                                       "temporário (menu.cgp ou menu.glslp) na pasta\n"
                                       "de shaders e carregadas dele. O arquivo é\n"
                                       "mantido ao sair."},
    {help_for("shader_next"), "Aplica o próximo shader da pasta."},
    {help_for("shader_prev"), "Aplica o shader anterior da pasta."},
    {help_for("slowmotion"), "Segure para usar a câmera lenta."},
    {help_for("slowmotion_ratio"), "Fator de câmera lenta.\n"
                                   " \n"
                                   "O conteúdo fica tantas vezes mais lento."},
    {help_for("state_slot_increase"), "Posições de estado.\n"
                                      " \n"
                                      "Na posição 0, o arquivo é *.state (ou o\n"
                                      "indicado na linha de comando). Nas outras, o\n"
                                      "número da posição é acrescentado."},
    {help_for("system_directory"), "Pasta de sistema.\n"
                                   " \n"
                                   "É aqui que os cores procuram as BIOS, as\n"
                                   "próprias configurações etc."},
    {help_for("turbo"), "Turbo.\n"
                        " \n"
                        "Se você o segurar e apertar outro botão,\n"
                        "esse botão passa a se repetir sozinho.\n"
                        " \n"
                        "A repetição termina ao soltar esse botão\n"
                        "(não o de turbo)."},
    {help_for("video_black_frame_insertion"), "Insere um quadro preto entre os quadros.\n"
                                              " \n"
                                              "Elimina os rastros ao jogar a 60 Hz em um\n"
                                              "monitor de 120 Hz.\n"
                                              " \n"
                                              "Configure a taxa de atualização como se\n"
                                              "fosse de 60 Hz (a metade)."},
    {help_for("video_crop_overscan"), "Corta as bordas de overscan.\n"
                                      " \n"
                                      "O efeito exato depende do core."},
    {help_for("video_disable_composition"), "Desativa a composição da área de trabalho.\n"
                                            "Por enquanto, só no Windows Vista/7."},
    {help_for("video_driver"), "Driver de vídeo atual."},
    {help_for("video_driver", "d3d"), "Driver de vídeo Direct3D.\n"
                                      " \n"
                                      "O desempenho dos cores por software depende\n"
                                      "do driver D3D da sua placa de vídeo."},
    {help_for("video_driver", "exynos"), "Driver de vídeo Exynos-G2D.\n"
                                         " \n"
                                         "É de baixo nível: copia a imagem com o bloco\n"
                                         "G2D dos SoCs Samsung Exynos.\n"
                                         " \n"
                                         "O desempenho dos cores por software deve ser\n"
                                         "o ideal."},
    {help_for("video_driver", "gl"), "Driver de vídeo OpenGL.\n"
                                     " \n"
                                     "Aceita cores libzelto GL, além dos que\n"
                                     "desenham por software.\n"
                                     " \n"
                                     "Nos dois casos, o desempenho depende do\n"
                                     "driver GL da sua placa de vídeo."},
    {help_for("video_driver", "sdl"), "Driver de vídeo SDL.\n"
                                      " \n"
                                      "Desenha por software com o SDL 1.2.\n"
                                      " \n"
                                      "O desempenho é baixo: use-o só em último\n"
                                      "caso."},
    {help_for("video_driver", "sdl2"), "Driver de vídeo SDL 2.\n"
                                       " \n"
                                       "Desenha por software com o SDL 2.\n"
                                       " \n"
                                       "O desempenho depende do SDL da sua\n"
                                       "plataforma."},
    {help_for("video_driver", "sunxi"), "Driver de vídeo Sunxi-G2D.\n"
                                        " \n"
                                        "É de baixo nível: usa o bloco G2D dos SoCs\n"
                                        "Allwinner."},
    {help_for("video_filter"), "Filtro de vídeo pela CPU.\n"
                               " \n"
                               "É o caminho de uma biblioteca dinâmica."},
    {help_for("video_frame_delay"), "Milissegundos de espera entre a sincronia\n"
                                    "vertical e a execução do core.\n"
                                    " \n"
                                    "Pode reduzir a latência, com mais risco de\n"
                                    "engasgos.\n"
                                    " \n"
                                    "O máximo é 15."},
    {help_for("video_fullscreen"), "Ativa ou desativa a tela cheia."},
    {help_for("video_gpu_screenshot"), "Se possível, captura a imagem com os shaders\n"
                                       "aplicados."},
    {help_for("video_hard_sync"), "Tenta sincronizar rigidamente a CPU e a GPU.\n"
                                  " \n"
                                  "Pode reduzir a latência ao custo do\n"
                                  "desempenho."},
    {help_for("video_hard_sync_frames"), "Quadros que a CPU pode ficar à frente da GPU\n"
                                         "com a sincronia rígida.\n"
                                         " \n"
                                         "O máximo é 3.\n"
                                         " \n"
                                         "0: sincroniza de imediato.\n"
                                         "1: sincroniza com o quadro anterior.\n"
                                         "2: etc."},
    {help_for("video_monitor_index"), "Monitor preferido.\n"
                                      " \n"
                                      "Com 0 (padrão), não há preferência. A partir\n"
                                      "de 1 (o primeiro monitor), o Kestavane tenta\n"
                                      "usar aquele."},
    {help_for("video_refresh_rate_auto"), "Taxa exata do monitor (Hz). Com ela é\n"
                                          "calculada a taxa de entrada do áudio:\n"
                                          " \n"
                                          "taxa do jogo * atualização do monitor /\n"
                                          "atualização do jogo\n"
                                          " \n"
                                          "Se o core não informar seus valores, valem\n"
                                          "os do NTSC.\n"
                                          " \n"
                                          "Deve ficar perto de 60 Hz para o tom não\n"
                                          "mudar muito. Se o seu monitor não roda a\n"
                                          "cerca de 60 Hz, desative a sincronia\n"
                                          "vertical e não mexa neste valor."},
    {help_for("video_rotation"), "Força uma rotação da tela.\n"
                                 " \n"
                                 "Ela se soma à que o core pedir (veja\n"
                                 "'Permitir rotação')."},
    {help_for("video_scale"), "Resolução em tela cheia.\n"
                              " \n"
                              "Com 0, usa a do ambiente."},
    {help_for("video_scale_integer"), "Amplia a imagem só em múltiplos inteiros.\n"
                                      " \n"
                                      "O tamanho base depende da geometria e da\n"
                                      "proporção do sistema.\n"
                                      " \n"
                                      "Se a proporção não for forçada, X e Y são\n"
                                      "ampliados separadamente."},
    {help_for("video_shader_filter_pass"), "Filtro por hardware desta passagem.\n"
                                           " \n"
                                           "Com 'Tanto faz', vale o filtro padrão."},
    {help_for("video_shader_num_passes"), "Passagens de shaders.\n"
                                          " \n"
                                          "O Kestavane permite combinar shaders em\n"
                                          "várias passagens, cada uma com seu filtro e\n"
                                          "sua escala.\n"
                                          " \n"
                                          "Aqui você escolhe quantas. Ao aplicar 0\n"
                                          "passagens, é usado um shader vazio.\n"
                                          " \n"
                                          "O filtro padrão é usado ao esticar a imagem."},
    {help_for("video_shader_parameters"), "Parâmetros de shader.\n"
                                          " \n"
                                          "Mudam diretamente o shader atual. Não são\n"
                                          "salvos na predefinição CGP/GLSLP."},
    {help_for("video_shader_pass"), "Caminho do shader.\n"
                                    " \n"
                                    "Todos devem ser do mesmo tipo (CG, GLSL ou\n"
                                    "HLSL).\n"
                                    " \n"
                                    "O navegador começa na pasta de shaders."},
    {help_for("video_shader_preset"), "Carregar predefinição de shader.\n"
                                      " \n"
                                      "Carrega uma predefinição GLSL e atualiza o\n"
                                      "menu de shaders.\n"
                                      " \n"
                                      "Se ela não usar uma escala simples (relativa\n"
                                      "à origem e igual em X e Y), o fator no menu\n"
                                      "pode ser inexato."},
    {help_for("video_shader_preset_parameters"), "Parâmetros da predefinição.\n"
                                                 " \n"
                                                 "Mudam a predefinição que está no menu."},
    {help_for("video_shader_scale_pass"), "Escala desta passagem.\n"
                                          " \n"
                                          "As escalas se acumulam: duas passagens a 2x\n"
                                          "dão 4x.\n"
                                          " \n"
                                          "Se a última tiver escala, o resultado é\n"
                                          "esticado para a tela com o filtro padrão.\n"
                                          " \n"
                                          "Com 'Tanto faz', vale 1x ou, na última\n"
                                          "passagem, a tela inteira."},
    {help_for("video_swap_interval"), "Intervalo de sincronia vertical.\n"
                                      " \n"
                                      "Troca a imagem a cada tantas atualizações.\n"
                                      "Serve para reduzir à metade a taxa do\n"
                                      "monitor."},
    {help_for("video_threaded"), "Executa o vídeo em outra thread.\n"
                                 " \n"
                                 "Pode melhorar o desempenho, ao custo de mais\n"
                                 "latência e engasgos."},
    {help_for("video_vsync"), "Sincronia vertical."},
    {help_for("volume_down"), "Diminui o volume."},
    {help_for("volume_up"), "Aumenta o volume."},
    {HELP_KEY_ONSCREEN_KEYBOARD, "Mostra ou oculta o teclado na tela."},
    {HELP_KEY_INPUT_DEVICE, "Dispositivo de entrada.\n"
                            " \n"
                            "Escolhe, pelo nome, o controle deste\n"
                            "usuário."},
    {HELP_KEY_INPUT_DEVICE_TYPE, "Tipo de dispositivo de entrada.\n"
                                 " \n"
                                 "Escolhe que tipo de dispositivo o core vai\n"
                                 "ver."},
};

} // namespace

// Does no searching or copying itself, so a change to a text or a new row needs no change here. A
// row's label must be spelled exactly as in the hash that is asked for, since the key comes from
// the label's characters: a row for help_for("rewind") does not serve help_for("rewind_enable"),
// and each of them has its own. Topics with no row, such as HELP_KEY_WELCOME, have no Portuguese
// text in this table, and what happens for such a hash is not decided in this function.
int menu_hash_get_help_pt(uint32_t hash, std::span<char> buffer)
{
    // Naming HELP as a template argument gives this table its own instance of the finder. The
    // table sits in an unnamed namespace, so the name HELP here refers to the Portuguese rows and
    // cannot clash with another language's table of the same name. The code page has to suit the
    // language: Latin-1 has the ã, õ and ç these texts use, so a translation copied from here to a
    // language with other letters would need a different choice. The writer's result is returned
    // as it is, so its meaning is set by help_table_write.
    return help_table_write(text_table_find<HELP, code_page::latin1>, hash, buffer);
}
