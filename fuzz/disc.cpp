// What a scan takes for a disc image, and for a CUE sheet beside the track "input.bin".
#include "fuzz.h"
#include "library/disc_image.h"

void fuzz(fuzz_input input)
{
    const std::string track = as_file(input, "input.bin");
    detect_ps1_game(track);
    detect_psp_game(track);
    disc_cue_get_serial(as_file(input, "input.cue"));
}
