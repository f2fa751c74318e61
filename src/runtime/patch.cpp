#include "runtime/patch.h"

#include "runtime/global.h"
#include "runtime/log.h"
#include "ruzidaze-common/file/vfile.h"
#include "ruzidaze-common/utils/allocation.h"

#include <algorithm>
#include <utility>

namespace {

// How many times its own size the content may become.
constexpr uint64_t MAX_GROWTH = 4;

struct patch_candidate {
    const char *format;
    patch_decoder *decode;
    const std::string &path;
    bool preferred; // named on the command line
};

// True when the patch was found, which ends the search whether or not it applies.
bool try_patch(const patch_candidate &candidate, std::vector<uint8_t> &content)
{
    std::vector<uint8_t> patch;
    if (candidate.path.empty() || !zelto_try_read_file(candidate.path, patch))
        return false;
    KESTA_LOG("Found %s file in \"%s\", attempting to patch ...\n", candidate.format,
              candidate.path.c_str());

    std::vector<uint8_t> patched;
    if (!try_resize(patched, MAX_GROWTH * content.size())) {
        KESTA_ERR("Failed to allocate memory for patched content ...\n");
        return false;
    }

    const patch_error error = candidate.decode(patch, content, patched);
    if (error == PATCH_SUCCESS) {
        KESTA_LOG("Content patched successfully (%s).\n", candidate.format);
        content = std::move(patched);
    } else {
        KESTA_ERR("Failed to patch %s: Error #%u\n", candidate.format, unsigned{error});
    }
    return true;
}

} // namespace

void patch_content(std::vector<uint8_t> &content)
{
    const global_t &global = *global_get_ptr();
    const patch_candidate candidates[] = {
        {"IPS", ips_apply_patch, global.name.ips, global.patch.ips_pref},
        {"BPS", bps_apply_patch, global.name.bps, global.patch.bps_pref},
        {"UPS", ups_apply_patch, global.name.ups, global.patch.ups_pref},
    };

    const auto preferences = std::ranges::count(candidates, true, &patch_candidate::preferred);
    if (preferences > 1) {
        KESTA_WARN("Several patches are explicitly defined, ignoring all ...\n");
        return;
    }
    for (const patch_candidate &candidate : candidates)
        if ((preferences == 0 || candidate.preferred) && try_patch(candidate, content))
            return;
    KESTA_LOG("Did not find a valid content patch.\n");
}
