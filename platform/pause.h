// The calling thread's sleep, the one platform call the portable mixer start
// makes.
#pragma once

#include <chrono>

namespace sorami {

// The Windows build sleeps through the system directly: the C++ library's
// sleep would link a thread runtime into it.
void PauseFor(std::chrono::milliseconds span);

}  // namespace sorami
