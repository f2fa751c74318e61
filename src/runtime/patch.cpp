#include "runtime/patch.h"

#include "frontend/program_traits.h"
#include "runtime/global.h"
#include "runtime/log.h"
#include "runtime/runloop_messages.h"
#include "ruzidaze-common/file/file_path.h"
#include "ruzidaze-common/file/vfile.h"
#include "ruzidaze-common/utils/allocation.h"

#include <algorithm>
#include <array>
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

std::array<patch_candidate, 3> patch_candidates()
{
    const global_t &global = *global_get_ptr();
    return {{
        {"IPS", ips_apply_patch, global.name.ips, global.patch.ips_pref},
        {"BPS", bps_apply_patch, global.name.bps, global.patch.bps_pref},
        {"UPS", ups_apply_patch, global.name.ups, global.patch.ups_pref},
    }};
}

long preferences_among(std::span<const patch_candidate> candidates)
{
    return std::ranges::count(candidates, true, &patch_candidate::preferred);
}

// A patch that the player asked for, or put beside the game, is not applied: that should not pass
// for a patched game.
void show(const std::string &text)
{
    runloop_msg_queue_push(text, NOTICE_PRIORITY, NOTICE_FRAMES, false);
}

void tell(const std::string &text)
{
    KESTA_WARN("%s\n", text.c_str());
    show(text);
}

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
        const std::string text = "Failed to patch " + std::string(candidate.format) + ": Error #" +
                                 std::to_string(unsigned{error});
        KESTA_ERR("%s\n", text.c_str());
        show(text);
    }
    return true;
}

// The core finds this patch itself, beside the file that it opens.
bool core_applies(const patch_candidate &candidate, std::string_view opened)
{
    return program_traits.core_applies_ips_beside_content && candidate.decode == ips_apply_patch &&
           path_is_same(candidate.path, fill_pathname(opened, ".ips"));
}

} // namespace

void patch_content(std::vector<uint8_t> &content)
{
    const auto candidates = patch_candidates();
    const auto preferences = preferences_among(candidates);
    if (preferences > 1) {
        KESTA_WARN("Several patches are explicitly defined, ignoring all ...\n");
        show("Several patches are explicitly defined, ignoring all.");
        return;
    }
    for (const patch_candidate &candidate : candidates)
        if ((preferences == 0 || candidate.preferred) && try_patch(candidate, content))
            return;
    KESTA_LOG("Did not find a valid content patch.\n");
    for (const patch_candidate &candidate : candidates)
        if (candidate.preferred)
            tell("Could not read the patch " + candidate.path + ".");
}

void patch_report_unapplied(std::string_view opened)
{
    if (global_get_ptr()->patch.block_patch)
        return;
    const auto candidates = patch_candidates();
    const bool chosen = preferences_among(candidates) > 0;
    std::string unapplied;
    for (const patch_candidate &candidate : candidates) {
        const bool wanted = chosen ? candidate.preferred
                                   : !candidate.path.empty() && path_file_exists(candidate.path);
        if (wanted && !core_applies(candidate, opened))
            unapplied += (unapplied.empty() ? "" : ", ") + candidate.path;
    }
    if (!unapplied.empty())
        tell("Patch not applied, as the core reads the game from its file: " + unapplied + ".");
}
