/*
 * Decides what becomes of the IPS, BPS and UPS patches that the command line names or that lie
 * beside the game. Both entry points take their candidates from the global record and refuse more
 * than one named patch. `patch_content()` then decodes the first usable one into a new buffer that
 * replaces the content; `patch_check_unapplied()` changes nothing and only reports the patches
 * that a core reading its own file will not apply. Their result says whether the start may go on.
 */
#include "runtime/patch.h"

#include "frontend/program_traits.h"
#include "runtime/global.h"
#include "runtime/log.h"
#include "runtime/runloop_messages.h"
#include "ruzidaze-common/file/file_archive_extract.h"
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
    // Refers into the global record, so a candidate is only good while the names there stay as
    // they are.
    const std::string &path;
    bool preferred; // named on the command line
};

std::array<patch_candidate, 3> patch_candidates()
{
    const global_t &global = *global_get_ptr();
    // Without a named patch this is also the order of the search: an IPS patch that can be read
    // hides a BPS one.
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

// A patch that the command line names must apply, or the game does not start: a game that passes
// for patched would mislead. One found beside the game only makes the player see that it was not
// applied.
bool refuse(const patch_candidate &candidate, const std::string &why)
{
    // The result is the answer to whether the start may go on, so only a named patch gives false.
    if (candidate.preferred) {
        KESTA_ERR("The patch %s cannot be applied: %s.\n", candidate.path.c_str(), why.c_str());
        return false;
    }
    const std::string text = "The patch " + candidate.path + " is not applied: " + why + ".";
    kesta_notice("%s\n", text.c_str());
    runloop_msg_queue_push(text, NOTICE_PRIORITY, NOTICE_FRAMES, false);
    return true;
}

bool refuse_several(std::span<const patch_candidate> candidates)
{
    KESTA_WARN("Several patches are explicitly defined, ignoring all ...\n");
    std::string named;
    for (const patch_candidate &candidate : candidates)
        if (candidate.preferred)
            named += (named.empty() ? "" : " and ") + candidate.path;
    KESTA_ERR("Only one patch can be applied, and the command line names %s.\n", named.c_str());
    return false;
}

// Whether the patch was found, which ends the search whether or not it applies; and whether the
// start may go on.
struct patch_outcome {
    // False lets `patch_content()` go on to the next candidate; `may_go_on` counts only when this
    // is true.
    bool found;
    bool may_go_on;
};

patch_outcome try_patch(const patch_candidate &candidate, std::vector<uint8_t> &content)
{
    std::vector<uint8_t> patch;
    if (candidate.path.empty() || !zelto_try_read_file(candidate.path, patch))
        return {false, true};
    KESTA_LOG("Found %s file in \"%s\", attempting to patch ...\n", candidate.format,
              candidate.path.c_str());

    std::vector<uint8_t> patched;
    // The decoder's upper limit: content of 1 MiB may grow to 4 MiB.
    if (!try_resize(patched, MAX_GROWTH * content.size())) {
        KESTA_ERR("Failed to allocate memory for patched content ...\n");
        return {false, true};
    }

    const patch_error error = candidate.decode(patch, content, patched);
    if (error == PATCH_SUCCESS) {
        KESTA_LOG("Content patched successfully (%s).\n", candidate.format);
        // The content is touched only here, after success, so a decoder that fails halfway leaves
        // it whole.
        content = std::move(patched);
        return {true, true};
    }
    KESTA_WARN("Failed to patch %s: Error #%u\n", candidate.format, unsigned{error});
    const std::string why = "it does not fit the game (" + std::string(candidate.format) +
                            " error #" + std::to_string(unsigned{error}) + ")";
    // Counts as found even though it failed, so no other format is tried after it.
    return {true, refuse(candidate, why)};
}

// What a core that reads the game from its file does with patches.
std::string by_path_rule(std::string_view opened)
{
    const std::string name = program_traits.self.name;
    if (!program_traits.core_applies_ips_beside_content)
        return name + " applies no patch";
    return name + " applies only the IPS patch beside the game that has its name, " +
           file_archive_saves_name(opened) + ".ips";
}

// The core finds this patch itself, beside the file that it opens.
bool core_applies(const patch_candidate &candidate, std::string_view opened)
{
    // The decoder identifies the format here; the IPS patch must also be the very file that the
    // core looks for.
    return program_traits.core_applies_ips_beside_content && candidate.decode == ips_apply_patch &&
           path_is_same(candidate.path, file_archive_saves_name(opened) + ".ips");
}

} // namespace

bool patch_content(std::vector<uint8_t> &content)
{
    const auto candidates = patch_candidates();
    const auto preferences = preferences_among(candidates);
    if (preferences > 1)
        return refuse_several(candidates);
    for (const patch_candidate &candidate : candidates) {
        // Once a patch is named, those beside the game are ignored, even if the named one fails.
        if (preferences != 0 && !candidate.preferred)
            continue;
        if (const patch_outcome outcome = try_patch(candidate, content); outcome.found)
            return outcome.may_go_on;
        // Reached only when `try_patch()` did not count the candidate as found.
        if (candidate.preferred)
            return refuse(candidate, "it cannot be read");
    }
    KESTA_LOG("Did not find a valid content patch.\n");
    return true;
}

bool patch_check_unapplied(std::string_view opened)
{
    // Patching is switched off, so even named patches raise no complaint here. `patch_content()`
    // does not test this flag itself.
    if (global_get_ptr()->patch.block_patch)
        return true;
    const auto candidates = patch_candidates();
    const auto preferences = preferences_among(candidates);
    if (preferences > 1)
        return refuse_several(candidates);
    bool may_go_on = true;
    for (const patch_candidate &candidate : candidates) {
        // A named patch counts without a look at the disk; one beside the game must exist.
        const bool wanted = preferences != 0
                                ? candidate.preferred
                                : !candidate.path.empty() && path_file_exists(candidate.path);
        // `refuse()` stands before `may_go_on` so that it runs for every such patch: an unapplied
        // BPS and UPS beside the game give two notices, and the start still goes on.
        if (wanted && !core_applies(candidate, opened))
            may_go_on = refuse(candidate, by_path_rule(opened)) && may_go_on;
    }
    return may_go_on;
}
