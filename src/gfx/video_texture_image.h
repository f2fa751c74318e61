// Pictures on their way to becoming textures (overlays, lookup textures, menu art): loading them in
// the channel order that the running video driver wants.
#pragma once

#include "ruzidaze-common/formats/image.h"

#include <string>

// Decodes a PNG or TGA file. False for other files and for broken ones.
bool video_texture_image_load(texture_image *image, const std::string &path);

// Empties the image; null is allowed.
void video_texture_image_free(texture_image *image);

// The bit positions of the channels for the running driver. True when red is in the low byte.
bool video_texture_image_set_color_shifts(unsigned *r_shift, unsigned *g_shift, unsigned *b_shift,
                                          unsigned *a_shift);

// Moves the channels of an ARGB image to the given positions. False when they are there already.
bool video_texture_image_color_convert(unsigned r_shift, unsigned g_shift, unsigned b_shift,
                                       unsigned a_shift, texture_image *image);
