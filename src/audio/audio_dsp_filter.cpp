/*
 * Builds a chain of sound filters from a configuration file and runs sound through it. Building
 * reads the number of filters, loads the usable libraries from the file's own directory, then
 * starts one instance for each numbered key. Processing hands the output of one instance to the
 * next, so the numbers in the file set the order of the effects. If one filter cannot start, the
 * whole chain is given up.
 */
#include "audio/audio_dsp_filter.h"

#include "frontend/frontend_driver.h"
#include "runtime/performance.h"
#include "ruzidaze-common/file/config_file_userdata.h"
#include "ruzidaze-common/file/dir_list.h"
#include "ruzidaze-common/file/file_path.h"
#include "ruzidaze-common/string/stdstring.h"

#include <algorithm>

namespace {

// Skips whatever is no plug-in of ours.
std::vector<kesta_dsp_plug> load_plugs(const string_list &files)
{
    const auto features = static_cast<dspfilter_simd_mask_t>(zelto_get_cpu_features());
    std::vector<kesta_dsp_plug> plugs;
    for (const string_list_elem &file : files) {
        dylib_t lib = dylib_load(file.data);
        if (!lib)
            continue;
        // A library without this entry point, or built for another API version, is passed over and
        // does not fail the chain.
        const auto entry = reinterpret_cast<dspfilter_get_implementation_t>(
            dylib_proc(lib, "dspfilter_get_implementation"));
        const dspfilter_implementation *impl = entry ? entry(features) : nullptr;
        if (impl && impl->api_version == DSPFILTER_API_VERSION)
            plugs.push_back({std::move(lib), impl});
    }
    return plugs;
}

// For position 1 this reads the plug-in's name from the key "filter1" and starts the first loaded
// plug-in with that short name.
bool append_instance(kesta_dsp_filter_t &chain, unsigned position, float sample_rate)
{
    const std::string key = "filter" + std::to_string(position);
    char name[64];
    if (!config_get_array(*chain.conf, key, name))
        return false;

    const auto plug = std::ranges::find_if(chain.plugs, [&](const kesta_dsp_plug &candidate) {
        return string_is_equal(candidate.impl->short_ident, name);
    });
    if (plug == chain.plugs.end())
        return false;

    const dspfilter_info info = {.input_rate = sample_rate};
    // Both prefixes are offered for lookups, the numbered key and the plug-in's name. This record
    // and `info` are locals, so a plug-in can use them only during `init`.
    config_file_userdata parameters = {.conf = chain.conf.get(), .prefix = {key, name}};
    void *state = plug->impl->init(&info, &CONFIG_USERDATA_LOOKUPS, &parameters);
    if (!state)
        return false;
    chain.instances.push_back({plug->impl, {state, plug->impl->free}});
    return true;
}

} // namespace

std::unique_ptr<kesta_dsp_filter_t> kesta_dsp_filter_new(std::string_view config_path,
                                                         float sample_rate)
{
    auto chain = std::make_unique<kesta_dsp_filter_t>();
    chain->conf = config_file_new(config_path);
    unsigned filters = 0;
    // A count of 0 is accepted and gives an empty chain, which returns its input as it came.
    if (!chain->conf || !config_get_uint(*chain->conf, "filters", filters))
        return nullptr;

    const auto files = dir_list_new(fill_pathname_basedir(config_path),
                                    frontend_driver_get_core_extension(), false, false);
    if (!files)
        return nullptr;
    chain->plugs = load_plugs(*files);

    for (unsigned position = 0; position < filters; position++) {
        if (!append_instance(*chain, position, sample_rate))
            return nullptr;
    }
    return chain;
}

std::span<const stereo_frame> kesta_dsp_filter_process(kesta_dsp_filter_t &chain,
                                                       std::span<stereo_frame> input)
{
    dspfilter_output sound = {reinterpret_cast<float *>(input.data()),
                              static_cast<unsigned>(input.size())};
    for (const kesta_dsp_instance &instance : chain.instances) {
        // A copy, because the filter may change `sound` while it still reads its input: it can
        // point it at a buffer of its own and alter the number of frames.
        const dspfilter_input previous = {sound.samples, sound.frames};
        instance.impl->process(instance.impl_data.get(), &sound, &previous);
        // A filter that yields no samples ends the run. The caller gets the input span at its full
        // length, including what earlier filters wrote into it.
        if (!sound.samples)
            return input;
    }
    return {reinterpret_cast<const stereo_frame *>(sound.samples), sound.frames};
}
