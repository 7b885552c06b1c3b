// Counts the program's heap allocations, so a test can show that a path makes none.
#pragma once

#include <cstddef>

namespace sorami::testing {

// Allocations through operator new since the program started.
std::size_t HeapAllocations();

}  // namespace sorami::testing
