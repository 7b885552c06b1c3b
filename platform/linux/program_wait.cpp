/*
 * The set is built on the first call; later calls share it.
 */
#include "platform/linux/program_wait.h"

namespace sorami {

WaitSet& ProgramWait() {
  static WaitSet waits;
  return waits;
}

}  // namespace sorami
