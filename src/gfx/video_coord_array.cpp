#include "gfx/video_coord_array.h"

#include <algorithm>
#include <bit>

void gfx_coord_array_add(gfx_coord_array_t *array, const gfx_coords *coords, unsigned count)
{
    const unsigned base = array->vertices;
    const unsigned added = std::min(count, coords->vertices);
    if (added == 0)
        return;
    array->vertices += added;
    array->allocated = std::max(array->allocated, std::bit_ceil(array->vertices));

    const auto append = [&](std::vector<float> &target, const float *source, unsigned components) {
        target.resize(array->allocated * components);
        std::copy_n(source, added * components, &target[base * components]);
    };
    append(array->vertex, coords->vertex, 2);
    append(array->color, coords->color, 4);
    append(array->tex_coord, coords->tex_coord, 2);
    append(array->lut_tex_coord, coords->lut_tex_coord, 2);
}

gfx_coords gfx_coord_array_view(const gfx_coord_array_t *array)
{
    return {array->vertex.data(), array->color.data(), array->tex_coord.data(),
            array->lut_tex_coord.data(), array->vertices};
}

void gfx_coord_array_free(gfx_coord_array_t *array)
{
    *array = {};
}
