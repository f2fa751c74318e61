// Runs one reader or writer of the common library over files, for the scripts that compare it with
// other implementations: format-probe COMMAND FILE... prints one line for each file.
#include "ruzidaze-common/file/file_archive.h"
#include "ruzidaze-common/file/file_archive_extract.h"
#include "ruzidaze-common/file/vfile.h"
#include "ruzidaze-common/formats/bmp/vbmp.h"
#include "ruzidaze-common/formats/json/jsonsax.h"
#include "ruzidaze-common/formats/png/vpng.h"
#include "ruzidaze-common/formats/tga/vtga.h"
#include "ruzidaze-common/gfx/scaler/pixconv.h"
#include "ruzidaze-common/hash/vhash.h"
#include "ruzidaze-common/string/stdstring.h"
#include "ruzidaze-common/string/string_format.h"
#include "ruzidaze-common/utils/md5.h"

#include <map>

namespace {

// Exactly as large as the file, so that the sanitizers notice a read past its end.
std::vector<uint8_t> contents_of(const std::string &path)
{
    // A file that cannot be read ends the whole program with a failure status, so the files after
    // it get no line.
    std::vector<uint8_t> contents;
    if (!zelto_read_file(path, contents))
        std::exit(EXIT_FAILURE);
    // The vector that was read into may have spare capacity after its contents, where a read too
    // far would go unnoticed. Building a new one from the range allocates just what is needed.
    return {contents.begin(), contents.end()};
}

// The size, and the CRC-32 of the pixels as blue, green, red and alpha bytes.
std::string describe(const texture_image &image)
{
    // On a little-endian machine the word 0xAARRGGBB lies in memory as blue, green, red, alpha,
    // which gives the byte order that the checksum is defined over.
    const std::span bytes(reinterpret_cast<const uint8_t *>(image.pixels.data()),
                          image.pixels.size() * 4);
    return string_format("%ux%u %08x", image.width, image.height, crc32_calculate(0, bytes));
}

std::string read_png(const std::string &path)
{
    // Declared before the decoder, so that it is destroyed after it and the bytes stay there as
    // long as the decoder does.
    const std::vector<uint8_t> file = contents_of(path);
    const vpng_ptr png = vpng_alloc();
    vpng_set_buf_ptr(*png, file);
    if (!vpng_nbio_load_image_argb_start(*png))
        return "refused";
    // Decoding has a fixed order: first walk the chunks until nothing is left, then ask whether
    // they make a valid file, and only then turn the data into pixels step by step. A file turned
    // away early prints "refused"; one that fails in the last phase prints its code.
    while (vpng_nbio_load_image_argb_iterate(*png))
        continue;
    if (!vpng_is_valid(*png))
        return "refused";

    texture_image image;
    png_process_code code = PNG_PROCESS_NEXT;
    while (code == PNG_PROCESS_NEXT)
        code = vpng_nbio_load_image_argb_process(*png, image);
    return code == PNG_PROCESS_END ? describe(image) : string_format("error %d", code);
}

std::string read_tga(const std::string &path)
{
    texture_image image;
    return vtga_image_load_shift(contents_of(path), image, 24, 16, 8, 0) ? describe(image)
                                                                         : "refused";
}

// Writes a PNG file's picture again, beside it, in each of the four ways.
std::string rewrite_png(const std::string &path)
{
    texture_image image;
    if (!vpng_load_image_argb(path, image))
        return "refused";
    const auto &[width, height, argb] = image;
    const int pitch = width * 4;
    // Four bytes are reserved for each pixel although BGR24 uses three. The rows can then keep the
    // pitch of the ARGB picture, and one pitch serves both buffers.
    std::vector<uint8_t> bgr(argb.size() * 4);
    conv_argb8888_bgr24(bgr.data(), argb.data(), width, height, pitch, pitch);

    // Index of the first pixel of the last row. The BMP writer gets that row and a negative pitch,
    // so it walks upwards. For a picture 2 wide and 3 high this is pixel 4, byte 16 of the BGR
    // buffer, with a pitch of -8.
    const size_t last_row = (height - 1) * width;
    const bool written = vpng_save_image_argb(path + ".argb", argb.data(), width, height, pitch) &&
                         vpng_save_image_bgr24(path + ".bgr", bgr.data(), width, height, pitch) &&
                         vbmp_save_image(path + ".bmp32", &argb[last_row], width, height, -pitch,
                                         vbmp_source::xrgb8888) &&
                         vbmp_save_image(path + ".bmp24", &bgr[last_row * 4], width, height, -pitch,
                                         vbmp_source::bgr24);
    return written ? "written" : "failed";
}

std::string digests(const std::string &path)
{
    const std::vector<uint8_t> contents = contents_of(path);
    // Feeding MD5 in two uneven pieces also tests that its state carries over between updates: 10
    // bytes are split into 3 and 7. Under three bytes the first piece is empty. SHA-1 reads the
    // file by its path, while SHA-256 gets the bytes already read.
    const size_t split = contents.size() / 3;
    MD5_CTX context;
    std::array<uint8_t, MD5_DIGEST_SIZE> md5;
    MD5_Init(context);
    MD5_Update(context, contents.data(), split);
    MD5_Update(context, contents.data() + split, contents.size() - split);
    MD5_Final(md5, context);
    return string_from_hex_bytes(md5) + " " + sha1_calculate(path).value() + " " +
           sha256_hash(contents);
}

// Writes the members to FILE.0, FILE.1 and so on, and gives each name with the progress before it.
std::string unzip(const std::string &path)
{
    std::string report;
    file_archive_transfer_t state;
    int count = 0;
    // Runs from within the iteration below, once for a member, and so sees the progress as it
    // stands at that moment. Names are printed as hex digits, since a space or line break in one
    // would spoil the single line of output. A member that could not be written is marked with "!"
    // and the walk goes on.
    const auto extract = [&](const file_archive_member &member) {
        const bool written =
            file_archive_perform_mode(path + "." + std::to_string(count++), member);
        report += string_format("%d:%s%s ", file_archive_parse_file_progress(state),
                                string_from_hex_bytes(string_as_bytes(member.name)).c_str(),
                                written ? "" : "!");
        return true;
    };
    // The loop ends on a nonzero result whether or not the archive was sound; this flag tells the
    // two apart.
    bool success = true;
    while (file_archive_parse_file_iterate(state, success, path, extract) == 0)
        continue;
    return report + (success ? "end" : "failed");
}

std::string list_games(const std::string &path)
{
    std::string names;
    string_list_join_concat(names, file_archive_get_file_list(path, "gba|bin"), ",");
    return names;
}

std::string extract_game(const std::string &path)
{
    const auto file = file_archive_extract_first_content_file(path, "gba|bin", "");
    return file ? *file : "failed";
}

// It has the shape of a handler itself, so numbers go straight to it and are copied as the text
// the parser passes on.
int add(void *text, std::string_view piece)
{
    static_cast<std::string *>(text)->append(piece);
    return 0;
}

// The text once more, put together from the events.
std::string echo_json(const std::string &path)
{
    const jsonsax_handlers_t handlers = {
        .start_object = [](void *text) { return add(text, "{"); },
        .end_object = [](void *text) { return add(text, "}"); },
        .start_array = [](void *text) { return add(text, "["); },
        .end_array = [](void *text) { return add(text, "]"); },
        .key =
            [](void *text, std::string_view name) {
                // The first key of an object follows its "{" directly, and later ones need a
                // comma. This holds after nested values too: in {"a":{},"b":1} the text before "b"
                // ends with "}". A string ending in "{" does no harm, because its closing quote
                // comes after it.
                add(text, static_cast<std::string *>(text)->ends_with('{') ? "\"" : ",\"");
                return add(text, std::string(name) + "\":");
            },
        .index = [](void *text, unsigned position) { return add(text, position > 0 ? "," : ""); },
        .string = [](void *text,
                     std::string_view value) { return add(text, '"' + std::string(value) + '"'); },
        .number = add,
        .boolean = [](void *text, bool value) { return add(text, value ? "true" : "false"); },
        .null = [](void *text) { return add(text, "null"); },
    };
    std::string text;
    if (jsonsax_parse(bytes_as_string(contents_of(path)), handlers, &text) != JSONSAX_OK)
        return "refused";
    return string_from_hex_bytes(string_as_bytes(text));
}

} // namespace

int main(int argc, char **argv)
{
    // The first argument picks the function, and each later one is a file that yields one line. An
    // unknown command makes at() throw, which ends the program as soon as there is a file to work
    // on.
    const std::map<std::string, std::string (*)(const std::string &)> commands = {
        {"png", read_png}, {"tga", read_tga},    {"rewrite", rewrite_png},  {"digests", digests},
        {"unzip", unzip},  {"list", list_games}, {"extract", extract_game}, {"json", echo_json},
    };
    for (int i = 2; i < argc; i++)
        std::puts(commands.at(argv[1])(argv[i]).c_str());
}
