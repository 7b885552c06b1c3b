/*
 * Blocks the calling thread through the system's Sleep.
 */
#include <windows.h>

#include "mixer/mixer_start.h"

namespace sorami {

void PauseFor(std::chrono::milliseconds span) {
  // The span must not be negative: -1 converts to INFINITE.
  Sleep(static_cast<DWORD>(span.count()));
}

}  // namespace sorami
