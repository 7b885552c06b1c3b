/*
 * Blocks the calling thread in Sleep for the span's millisecond count.
 */
#include "platform/pause.h"

#include <windows.h>

namespace sorami {

void PauseFor(std::chrono::milliseconds span) {
  Sleep(static_cast<DWORD>(span.count()));
}

}  // namespace sorami
