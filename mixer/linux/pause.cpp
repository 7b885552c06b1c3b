/*
 * Blocks the calling thread for at least the span given.
 */
#include <thread>

#include "mixer/mixer_start.h"

namespace sorami {

void PauseFor(std::chrono::milliseconds span) {
  std::this_thread::sleep_for(span);
}

}  // namespace sorami
