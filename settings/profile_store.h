// One profile (INI) file, read and written the way the system's profile-string
// functions do it. One implementation per platform behind this seam.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace sorami {

class ProfileStore {
 public:
  virtual ~ProfileStore() = default;
  // As GetPrivateProfileStringA with no default text: copies the key's value,
  // cut to buffer.size() - 1 characters, and a terminating NUL into buffer and
  // returns the number of characters copied. A missing file, section or key
  // gives the empty string. An empty buffer is left alone and gives 0.
  virtual std::size_t GetString(std::string_view section, std::string_view key,
                                std::span<char> buffer) = 0;
  // As WritePrivateProfileStringA: creates the file, section or key as needed,
  // replaces an existing value in place; false when the file could not be written.
  virtual bool WriteString(std::string_view section, std::string_view key,
                           std::string_view value) = 0;
  // A load reads many keys, and the file cannot change between them: while
  // reads are held, a store may answer them all from one read of the file.
  virtual void HoldReads() {}
  virtual void ReleaseReads() {}
};

}  // namespace sorami
