// The parameter lookups handed to video filter and audio plug-ins, hence the C-style signatures.
//
// `userdata` is a config_file_userdata. Each lookup tries "<first prefix>_<key>", then the second
// prefix, and returns 1; or it stores the default and returns 0. Arrays and texts are allocated for
// the caller, who releases them with config_userdata_free.
#pragma once

#include "ruzidaze-common/dynamic/plugin_config.h"
#include "ruzidaze-common/file/config_file.h"

#include <array>
#include <string>

struct config_file_userdata {
    const config_file_t *conf = nullptr; // null finds nothing
    std::array<std::string, 2> prefix;
};

int config_userdata_get_float(void *userdata, const char *key, float *value, float default_value);
int config_userdata_get_int(void *userdata, const char *key, int *value, int default_value);

// The stored value is a list of numbers with blanks between them.
int config_userdata_get_float_array(void *userdata, const char *key, float **values,
                                    unsigned *count, const float *defaults, unsigned default_count);
int config_userdata_get_int_array(void *userdata, const char *key, int **values, unsigned *count,
                                  const int *defaults, unsigned default_count);

int config_userdata_get_string(void *userdata, const char *key, char **value,
                               const char *default_value);

void config_userdata_free(void *allocation);

inline constexpr plugin_config CONFIG_USERDATA_LOOKUPS = {
    .get_float = config_userdata_get_float,
    .get_int = config_userdata_get_int,
    .get_float_array = config_userdata_get_float_array,
    .get_int_array = config_userdata_get_int_array,
    .get_string = config_userdata_get_string,
    .free = config_userdata_free,
};
