// The settings file through the system's profile-string functions (ANSI).
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "settings/profile_store.h"

namespace sorami {

// Holds nothing but the file's path, so HoldReads and ReleaseReads keep their empty defaults.
class Win32ProfileStore final : public ProfileStore {
 public:
  // Needs a path with its directory: the system looks for a bare file name in the Windows
  // directory.
  explicit Win32ProfileStore(std::string path) : path_(std::move(path)) {}

  std::size_t GetString(std::string_view section, std::string_view key,
                        std::span<char> buffer) override;
  bool WriteString(std::string_view section, std::string_view key, std::string_view value) override;

 private:
  std::string path_;
};

}  // namespace sorami
