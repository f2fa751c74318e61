// Vertex sets as the shaders take them, and a growable batch of them that text and menu drawing
// fill with quads to draw in one call.
#pragma once

#include <vector>

// A view of vertices. Coordinates run from 0 to 1, y upwards.
struct gfx_coords {
    const float *vertex = nullptr;        // 2 floats a vertex
    const float *color = nullptr;         // 4
    const float *tex_coord = nullptr;     // 2
    const float *lut_tex_coord = nullptr; // 2
    unsigned vertices = 0;
};

struct gfx_coord_array_t {
    std::vector<float> vertex, color, tex_coord, lut_tex_coord;
    unsigned vertices = 0;  // in use; set it to 0 to start again without freeing anything
    unsigned allocated = 0; // room, in vertices
};

// Appends the first `count` vertices of `coords`, or all of them when it has fewer.
void gfx_coord_array_add(gfx_coord_array_t *array, const gfx_coords *coords, unsigned count);

// The vertices in use; valid until the array changes.
gfx_coords gfx_coord_array_view(const gfx_coord_array_t *array);

void gfx_coord_array_free(gfx_coord_array_t *array);
