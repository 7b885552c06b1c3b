// The settings file through the system's profile-string functions: a path of
// any characters, names and values in the ANSI code page, as the file holds them.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "settings/profile_store.h"

namespace sorami {

class Win32ProfileStore final : public ProfileStore {
 public:
  // path in UTF-8.
  explicit Win32ProfileStore(const std::string& path);

  std::size_t GetString(std::string_view section, std::string_view key,
                        std::span<char> buffer) override;
  bool WriteString(std::string_view section, std::string_view key, std::string_view value) override;

 private:
  std::wstring path_;
};

}  // namespace sorami
