// The process's own environment and file system (platform/system_env.cc,
// target Orvanta::platform). The core never calls it; it is handed an Env.
// Only the programs' main and the Python module's import pick it.

#ifndef ORVANTA_PLATFORM_SYSTEM_ENV_H_
#define ORVANTA_PLATFORM_SYSTEM_ENV_H_

#include "strategy/host/env.h"

namespace orvanta {

// The one real environment of the process; it lives until the process ends.
Env& system_env();

}  // namespace orvanta

#endif  // ORVANTA_PLATFORM_SYSTEM_ENV_H_
