// Where a Linux user's files are, shared by the settings file and the
// start-at-login entry.
#pragma once

#include <string>

namespace sorami {

// This program's file as /proc/self/exe names it; empty when it cannot be read.
std::string ExecutablePath();

// $HOME, else the home directory of the user's account; empty when there is none.
std::string HomeDirectory();

// Each missing directory above path, created on the way down (as mkdir -p).
void CreateParentDirectories(const std::string& path);

}  // namespace sorami
