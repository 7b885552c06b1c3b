// A scratch directory per test, and whole-file reads and writes in bytes.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

namespace sorami::testing {

// Owns its directory and deletes it with its contents on destruction. Copying is disabled because
// two owners would remove the same directory.
class TempDir {
 public:
  TempDir() {
    // Shared by the instances in one process to tell them apart; the process id separates test
    // programs running at once.
    static int serial = 0;
    const auto base = std::filesystem::temp_directory_path();
    for (;;) {
      path_ = base / ("sorami-settings-" + std::to_string(Pid()) + "-" + std::to_string(serial++));
      // False means the name already exists, perhaps left by an earlier process with the same id,
      // so the next number is tried. Other errors throw and end the loop.
      if (std::filesystem::create_directory(path_)) break;
    }
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }
  std::string File(std::string_view name) const { return (path_ / name).string(); }
  // Everything in the directory, for spotting leftover temporary files.
  std::size_t EntryCount() const {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(path_),
                                                  std::filesystem::directory_iterator()));
  }

 private:
  static long Pid();
  std::filesystem::path path_;
};

inline void WriteBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Nullopt means the file could not be opened; an empty file gives an empty string.
inline std::optional<std::string> ReadBytes(const std::string& path) {
  std::ifstream in(std::filesystem::path(path), std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace sorami::testing
