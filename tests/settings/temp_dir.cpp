/*
 * Gets the process id from the system, so the header needs no platform includes.
 */
#include "tests/settings/temp_dir.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace sorami::testing {

long TempDir::Pid() {
#ifdef _WIN32
  return static_cast<long>(GetCurrentProcessId());
#else
  return static_cast<long>(getpid());
#endif
}

}  // namespace sorami::testing
