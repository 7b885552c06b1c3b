/* The floor of the comparison: a 32x32 X window that wakes every 500 ms and
 * does nothing else, as little as a polling widget can cost. */
#include "bare_window.h"

int main(void) {
  return ShowBareWindowForever("bench-floor", "bench-floor");
}
