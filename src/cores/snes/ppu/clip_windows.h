// The two windows, turned into the bands of a line in which each layer is drawn. The bands hold for
// a whole batch of lines, because a change of any window register ends the batch.
//
// The colour window takes effect through the same bands. Where it turns the main screen black, or
// forbids colour math, it hides all layers of the main or of the sub screen.
#pragma once

#include "cores/snes/system/ppu_state.h"

#include <algorithm>

namespace snes {

/// The pixels from `left` up to, but not including, `right`. Never empty.
struct Band {
    int left, right;
};

/// Separate bands from left to right; none for a layer that is hidden on the whole line.
struct BandList {
    /// The windows' four edges cut a line into five pieces, so at most three stand apart.
    std::array<Band, 3> bands;
    int count;

    const Band *begin() const { return bands.data(); }
    const Band *end() const { return bands.data() + count; }
};

inline bool same_bands(const BandList &first, const BandList &second)
{
    return std::equal(first.begin(), first.end(), second.begin(), second.end(),
                      [](Band a, Band b) { return a.left == b.left && a.right == b.right; });
}

/// The bands of one screen.
struct ClipBands {
    PerLayer<BandList> layers;
    bool colour_window_used; ///< when not, the bands of LAYER_COLOUR are the whole line
};

/// Rebuilds `GFX.MainClip` and `GFX.SubClip` from the registers.
void ComputeClipWindows();

} // namespace snes
