/*
 * Blocks through the standard library, for at least the span asked.
 */
#include "platform/pause.h"

#include <thread>

namespace sorami {

void PauseFor(std::chrono::milliseconds span) {
  std::this_thread::sleep_for(span);
}

}  // namespace sorami
