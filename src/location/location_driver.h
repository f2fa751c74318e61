// The location front, which serves a core's location interface. Its only driver is the null one,
// which never initialises.
#pragma once

#include <cstddef>
#include <string>

struct location_driver_t {
    /// Returns the driver's data, or null on failure.
    void *(*init)();
    void (*free)(void *data);
    bool (*start)(void *data);
    void (*stop)(void *data);
    bool (*get_position)(void *data, double *lat, double *lon, double *horiz_accuracy,
                         double *vert_accuracy);
    void (*set_interval)(void *data, unsigned interval_ms, unsigned interval_distance);
    const char *ident;
};

extern const location_driver_t location_null;

/// No request takes an argument. The result is false unless a request says otherwise.
enum kesta_location_ctl_state {
    KESTA_LOCATION_CTL_NONE,
    KESTA_LOCATION_CTL_DESTROY, ///< Clears the flags and forgets the driver.
    KESTA_LOCATION_CTL_DEINIT,  ///< Tells the core, and frees the driver's data.
    KESTA_LOCATION_CTL_SET_OWN_DRIVER,
    KESTA_LOCATION_CTL_UNSET_OWN_DRIVER,
    KESTA_LOCATION_CTL_OWNS_DRIVER, ///< Returns the flag.
    KESTA_LOCATION_CTL_SET_ACTIVE,
    KESTA_LOCATION_CTL_UNSET_ACTIVE,
    KESTA_LOCATION_CTL_IS_ACTIVE, ///< Returns the flag.
};

bool location_driver_ctl(kesta_location_ctl_state state, void *data = nullptr);

/// Chooses the driver that the settings name.
void find_location_driver();

/// Creates the driver's data and tells the core. On failure the front becomes inactive.
void init_location();

// A core's location interface. Without driver data each does nothing; the position is then all
// zeros and the result false.
bool driver_location_start();
void driver_location_stop();
void driver_location_set_interval(unsigned interval_ms, unsigned interval_distance);
bool driver_location_get_position(double *lat, double *lon, double *horiz_accuracy,
                                  double *vert_accuracy);

/// The table's entry and its ident at `index`; null past the end.
const location_driver_t *location_driver_find_handle(int index);
const char *location_driver_find_ident(int index);

/// All idents, joined by "|".
std::string config_get_location_driver_options();
