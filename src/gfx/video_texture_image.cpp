/*
 * Turns a picture file into pixels that the running video driver can take as they are. Loading
 * picks a decoder from the path, decodes to ARGB, asks the driver for its channel order and then
 * moves the channels in place. The order is asked for at each load, so an image keeps the one that
 * held when it was loaded.
 */
#include "gfx/video_texture_image.h"

#include "gfx/video_driver.h"
#include "runtime/log.h"
#include "ruzidaze-common/file/file_path.h"
#include "ruzidaze-common/file/vfile.h"
#include "ruzidaze-common/formats/png/vpng.h"
#include "ruzidaze-common/formats/tga/vtga.h"

namespace {

// The channels of an ARGB pixel.
constexpr unsigned ALPHA_SHIFT = 24;
constexpr unsigned RED_SHIFT = 16;
constexpr unsigned GREEN_SHIFT = 8;
constexpr unsigned BLUE_SHIFT = 0;

bool load_tga(const std::string &path, texture_image &image)
{
    std::vector<uint8_t> file;
    if (!zelto_read_file(path, file)) {
        KESTA_ERR("Failed to read image: %s.\n", path.c_str());
        return false;
    }
    return vtga_image_load_shift(file, image, ALPHA_SHIFT, RED_SHIFT, GREEN_SHIFT, BLUE_SHIFT);
}

// The extension decides; when it is neither kind, a mention anywhere in the path does.
bool load_argb(const std::string &path, texture_image &image)
{
    const std::string_view extension = path_get_extension(path);
    // "a.tga" and "pack.tga/picture" both go to the TGA decoder, while "pack.tga/a.png" passes on
    // to the PNG line because its extension wins over the mention.
    if (extension != "png" && path.find(".tga") != std::string::npos)
        return load_tga(path, image);
    return path.find(".png") != std::string::npos && vpng_load_image_argb(path, image);
}

} // namespace

bool video_texture_image_load(texture_image *image, const std::string &path)
{
    if (!load_argb(path, *image))
        return false;
    // Conversion comes after decoding, since both decoders are asked for ARGB.
    unsigned red, green, blue, alpha;
    video_texture_image_set_color_shifts(&red, &green, &blue, &alpha);
    video_texture_image_color_convert(red, green, blue, alpha, image);
    return true;
}

void video_texture_image_free(texture_image *image)
{
    if (image)
        *image = {};
}

bool video_texture_image_set_color_shifts(unsigned *r_shift, unsigned *g_shift, unsigned *b_shift,
                                          unsigned *a_shift)
{
    // Only red and blue trade places between the two layouts; green and alpha stay where they are.
    const bool rgba = video_driver_ctl(KESTA_DISPLAY_CTL_SUPPORTS_RGBA);
    *r_shift = rgba ? BLUE_SHIFT : RED_SHIFT;
    *g_shift = GREEN_SHIFT;
    *b_shift = rgba ? RED_SHIFT : BLUE_SHIFT;
    *a_shift = ALPHA_SHIFT;
    return rgba;
}

bool video_texture_image_color_convert(unsigned r_shift, unsigned g_shift, unsigned b_shift,
                                       unsigned a_shift, texture_image *image)
{
    if (r_shift == RED_SHIFT && g_shift == GREEN_SHIFT && b_shift == BLUE_SHIFT &&
        a_shift == ALPHA_SHIFT)
        return false;
    // The pixels are taken to be ARGB, so a second pass with red and blue exchanged would swap
    // them back. With red at 0 and blue at 16, 0x80112233 becomes 0x80332211.
    for (uint32_t &pixel : image->pixels) {
        const auto moved = [pixel](unsigned from, unsigned to) {
            return (pixel >> from & 0xFF) << to;
        };
        pixel = moved(ALPHA_SHIFT, a_shift) | moved(RED_SHIFT, r_shift) |
                moved(GREEN_SHIFT, g_shift) | moved(BLUE_SHIFT, b_shift);
    }
    return true;
}
