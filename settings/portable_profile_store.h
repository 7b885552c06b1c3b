// A profile-file reader and writer of our own, with the observable rules of the
// Windows profile-string functions, for systems that have none.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "settings/file_ops.h"
#include "settings/profile_store.h"

namespace sorami {

class PortableProfileStore final : public ProfileStore {
 public:
  // A settings file this large is not ours: it reads as empty and is never
  // written, so nothing in it is lost.
  static constexpr std::size_t kDefaultMaxFileBytes = std::size_t{8} << 20;

  explicit PortableProfileStore(std::string path, FileOps& ops = SystemFileOps(),
                                std::size_t maxFileBytes = kDefaultMaxFileBytes)
      : path_(std::move(path)), ops_(ops), maxFileBytes_(maxFileBytes) {}

  std::size_t GetString(std::string_view section, std::string_view key,
                        std::span<char> buffer) override;
  // Also false, with the file untouched, for a file that cannot be read or is
  // too large, and for names or a value that cannot be stored on one line.
  // A file its user made read-only is left as it is, as the system's
  // profile functions leave it.
  bool WriteString(std::string_view section, std::string_view key, std::string_view value) override;

  // Why the last write could not reach the file; empty after a write that did,
  // and after one refused for its names or value.
  const std::string& FileFailure() const { return fileFailure_; }

  void HoldReads() override { held_ = true; }
  void ReleaseReads() override {
    held_ = false;
    heldRead_ = false;
    heldText_.reset();
  }

 private:
  bool Fail(std::string why);
  // The file's text, read once while reads are held; nullopt when it cannot be read.
  std::optional<std::string> ReadText();

  std::string path_;
  FileOps& ops_;
  std::size_t maxFileBytes_;
  std::string fileFailure_;
  bool held_ = false;
  bool heldRead_ = false;  // heldText_ holds what the one read gave
  std::optional<std::string> heldText_;
};

}  // namespace sorami
