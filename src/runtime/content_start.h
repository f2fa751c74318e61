// The road that every start takes, the first as well as each load from the menu.
#pragma once

#include "frontend/start_parameters.h"

// Stops whatever runs and starts anew. After a failure nothing runs.
bool content_load(content_ctx_info_t &info);
