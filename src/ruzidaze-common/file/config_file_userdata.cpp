#include "ruzidaze-common/file/config_file_userdata.h"

#include "ruzidaze-common/file/file_path.h"
#include "ruzidaze-common/string/stdstring.h"
#include "ruzidaze-common/string/string_list.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

template <typename Value>
bool get_prefixed(void *userdata, const char *key, Value &value,
                  bool (*get)(const config_file_t &, std::string_view, Value &))
{
    const auto &source = *static_cast<const config_file_userdata *>(userdata);
    if (!source.conf)
        return false;
    return std::any_of(source.prefix.begin(), source.prefix.end(), [&](const std::string &prefix) {
        return get(*source.conf, fill_pathname_join_delim(prefix, key, '_'), value);
    });
}

template <typename Number> Number parse_number(const std::string &text)
{
    const double number = std::strtod(text.c_str(), nullptr);
    if constexpr (std::is_integral_v<Number>) {
        using limits = std::numeric_limits<Number>;
        return std::isnan(number) ? 0 : std::clamp<double>(number, limits::min(), limits::max());
    } else {
        return number;
    }
}

template <typename Number>
bool get_array(void *userdata, const char *key, Number **values, unsigned *count,
               std::span<const Number> defaults)
{
    std::string text;
    const bool found = get_prefixed(userdata, key, text, config_get_string);
    std::vector<Number> parsed;
    for (const string_list_elem &piece : string_split(text, " "))
        parsed.push_back(parse_number<Number>(piece.data));

    const std::span<const Number> numbers = found ? parsed : defaults;
    *values = static_cast<Number *>(std::calloc(numbers.size(), sizeof(Number)));
    *count = *values ? numbers.size() : 0;
    std::copy_n(numbers.begin(), *count, *values);
    return found;
}

} // namespace

int config_userdata_get_float(void *userdata, const char *key, float *value, float default_value)
{
    *value = default_value;
    return get_prefixed(userdata, key, *value, config_get_float);
}

int config_userdata_get_int(void *userdata, const char *key, int *value, int default_value)
{
    *value = default_value;
    return get_prefixed(userdata, key, *value, config_get_int);
}

int config_userdata_get_float_array(void *userdata, const char *key, float **values,
                                    unsigned *count, const float *defaults, unsigned default_count)
{
    return get_array(userdata, key, values, count, std::span(defaults, default_count));
}

int config_userdata_get_int_array(void *userdata, const char *key, int **values, unsigned *count,
                                  const int *defaults, unsigned default_count)
{
    return get_array(userdata, key, values, count, std::span(defaults, default_count));
}

int config_userdata_get_string(void *userdata, const char *key, char **value,
                               const char *default_value)
{
    std::string text(string_or_empty(default_value));
    const bool found = get_prefixed(userdata, key, text, config_get_string);
    *value = strdup(text.c_str());
    return found;
}

void config_userdata_free(void *allocation)
{
    std::free(allocation);
}
