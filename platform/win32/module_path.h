// This executable's full path, for the settings beside it and the Run key.
#pragma once

#include <string>

namespace sorami::win32 {

// However long (long paths exceed MAX_PATH); empty when the system names none.
std::wstring ModulePath();

}  // namespace sorami::win32
