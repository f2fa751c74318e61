#include "runtime/patch.h"
#include "fuzz.h"

void fuzz(fuzz_input input)
{
    const std::vector<uint8_t> content(256, 'c');
    for (patch_decoder *decode : {ips_apply_patch, bps_apply_patch, ups_apply_patch}) {
        // Each decoder gets a fresh, zeroed target of 4 * 256 = 1024 bytes.
        std::vector<uint8_t> target(4 * content.size());
        decode(input, content, target);
    }
}
