// The Linux program's one wait: the widget's loop, FLTK's loops and the
// mixer drivers keep their descriptors and deadlines in this one set from the
// start, so no copy of it and no hand-over is needed.
#pragma once

#include "platform/linux/wait_set.h"

namespace sorami {

WaitSet& ProgramWait();

}  // namespace sorami
