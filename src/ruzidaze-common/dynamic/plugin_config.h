// How a video or audio filter plug-in reads its parameters. The layout is fixed by the plug-ins.
#pragma once

// Each getter gives 1, or stores the default and gives 0. Release arrays and texts with `free`.
struct plugin_config {
    int (*get_float)(void *userdata, const char *key, float *value, float default_value);
    int (*get_int)(void *userdata, const char *key, int *value, int default_value);
    int (*get_float_array)(void *userdata, const char *key, float **values, unsigned *count,
                           const float *defaults, unsigned default_count);
    int (*get_int_array)(void *userdata, const char *key, int **values, unsigned *count,
                         const int *defaults, unsigned default_count);
    int (*get_string)(void *userdata, const char *key, char **value, const char *default_value);
    void (*free)(void *allocation);
};
