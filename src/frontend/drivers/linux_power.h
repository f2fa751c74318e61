// The battery and the mains, from the first of three kernel interfaces that the machine has: the
// power-supply class, ACPI and APM.
#pragma once

#include "frontend/frontend_driver.h"

#include <string>

/// Reads the files under `root`, which is empty for the real ones. A figure that the interface does
/// not report keeps the caller's value, or becomes -1 under ACPI.
frontend_powerstate linux_get_powerstate(const std::string &root, int &seconds, int &percent);
