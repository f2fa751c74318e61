// The messages in Portuguese.
#include "intl/msg_tables.h"

namespace {

// The rows follow the alphabetical order of the key names, which makes a gap easy to spot. Several
// texts are pieces and not whole sentences, such as "Falha ao", "para" and "a bandeja de disco
// virtual.", so their capitals and full stops matter where they are joined to others. The literals
// are written in UTF-8 but stored as ISO-8859-1, which leaves ASCII and the characters from U+00A0
// to U+00FF to choose from; a curly quote or a long dash has no byte there.
constexpr text_row MESSAGES[] = {
    {MSG_APPENDED_DISK, "Disco adicionado"},
    {MSG_APPLYING_SHADER, "Aplicando shader"},
    {MSG_AUDIO_MUTED, "Áudio silenciado."},
    {MSG_AUDIO_UNMUTED, "Áudio reativado."},
    {MSG_BLOCKING_SRAM_OVERWRITE, "Protegendo a SRAM"},
    {MSG_BYTES, "bytes"},
    {MSG_CONFIG_DIRECTORY_NOT_SET, "Falta a pasta de configuração. Não é possível salvar."},
    {MSG_CORE_DOES_NOT_SUPPORT_SAVESTATES, "O core não permite salvar estados."},
    {MSG_COULD_NOT_PROCESS_ZIP_FILE, "Não foi possível processar o arquivo ZIP."},
    {MSG_COULD_NOT_READ_CONTENT_FILE, "Não foi possível ler o conteúdo"},
    {MSG_DOWNLOADING, "Baixando"},
    {MSG_END_OF_REWIND_BUFFER, "Não é possível retroceder mais."},
    {MSG_EXTRACTING, "Extraindo"},
    {MSG_FAILED, "Falhou"},
    {MSG_FAILED_TO, "Falha ao"},
    {MSG_FAILED_TO_APPLY_SHADER, "Falha ao aplicar o shader."},
    {MSG_FAILED_TO_LOAD_CONTENT, "Falha ao carregar o conteúdo"},
    {MSG_FAILED_TO_LOAD_MOVIE_FILE, "Falha ao carregar o replay"},
    {MSG_FAILED_TO_LOAD_OVERLAY, "Falha ao carregar a sobreposição."},
    {MSG_FAILED_TO_LOAD_STATE, "Falha ao carregar o estado de"},
    {MSG_FAILED_TO_REMOVE_DISK_FROM_TRAY, "Falha ao tirar o disco da bandeja."},
    {MSG_FAILED_TO_REMOVE_TEMPORARY_FILE, "Falha ao remover o arquivo temporário"},
    {MSG_FAILED_TO_SAVE_SRAM, "Falha ao salvar a SRAM"},
    {MSG_FAILED_TO_SAVE_STATE_TO, "Falha ao salvar o estado em"},
    {MSG_FAILED_TO_START_MOVIE_RECORD, "Falha ao iniciar a gravação do replay."},
    {MSG_FAILED_TO_UNMUTE_AUDIO, "Falha ao reativar o áudio."},
    {MSG_GOT_INVALID_DISK_INDEX, "Número de disco inválido."},
    {MSG_GRAB_MOUSE_STATE, "Captura do mouse"},
    {MSG_LOADED_STATE_FROM_SLOT, "Estado carregado da posição"},
    {MSG_LOADING_STATE, "Carregando estado"},
    {MSG_PAUSED, "Pausado."},
    {MSG_RECEIVED, "recebido"},
    {MSG_REDIRECTING_CHEATFILE_TO, "Redirecionando os cheats para"},
    {MSG_REDIRECTING_SAVEFILE_TO, "Redirecionando o jogo salvo para"},
    {MSG_REDIRECTING_SAVESTATE_TO, "Redirecionando o estado para"},
    {MSG_REMOVED_DISK_FROM_TRAY, "Disco retirado da bandeja."},
    {MSG_REMOVING_TEMPORARY_CONTENT_FILE, "Removendo o conteúdo temporário"},
    {MSG_RESET, "Reiniciar"},
    {MSG_RESTARTING_RECORDING_DUE_TO_DRIVER_REINIT, "A gravação reinicia junto com os drivers."},
    {MSG_REWINDING, "Retrocedendo."},
    {MSG_SAVED_STATE_TO_SLOT, "Estado salvo na posição"},
    {MSG_SAVED_SUCCESSFULLY_TO, "Salvo em"},
    {MSG_SAVING_RAM_TYPE, "Salvando a RAM do tipo"},
    {MSG_SAVING_STATE, "Salvando estado"},
    {MSG_SCANNING, "Examinando"},
    {MSG_SCANNING_OF_DIRECTORY_FINISHED, "Exame da pasta concluído"},
    {MSG_SENDING_COMMAND, "Enviando comando"},
    {MSG_SHADER, "Shader"},
    {MSG_SKIPPING_SRAM_LOAD, "A SRAM não será carregada."},
    {MSG_SLOW_MOTION, "Câmera lenta."},
    {MSG_SLOW_MOTION_REWIND, "Retrocedendo em câmera lenta."},
    {MSG_STARTING_MOVIE_PLAYBACK, "Reproduzindo o replay."},
    {MSG_STARTING_MOVIE_RECORD_TO, "Gravando o replay em"},
    {MSG_STATE_SIZE, "Tamanho do estado"},
    {MSG_STATE_SLOT, "Posição do estado"},
    {MSG_TO, "para"},
    {MSG_UNKNOWN, "Desconhecido"},
    {MSG_UNPAUSED, "Retomado."},
    {MSG_UNRECOGNIZED_COMMAND, "Comando desconhecido"},
    {MSG_VIRTUAL_DISK_TRAY, "a bandeja de disco virtual."},
};

} // namespace

// The table and its code page are template arguments, so both are fixed at compile time and
// MESSAGES has to stay a constexpr object at namespace scope. An accented letter takes one byte in
// this code page: "Á" is C3 81 in UTF-8 and C1 here, which is also its place in the built-in font.
// A key without a row is answered in US English by msg_hash_to_str, so a new message may go
// without a translation at first.
const char *msg_hash_to_str_pt(uint32_t hash)
{
    return text_table_find<MESSAGES, code_page::latin1>(hash);
}
