// The few file operations the portable profile store needs, behind a seam so
// tests can make any step fail, and the atomic replace built on them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sorami {

enum class ReadStatus { kOk, kMissing, kTooLarge, kFailed };
enum class CreateStatus { kOk, kExists, kFailed };

class FileOps {
 public:
  virtual ~FileOps() = default;
  // The whole file into bytes; kTooLarge (bytes left empty) past limit bytes.
  // A missing file or directory on the way is kMissing.
  virtual ReadStatus ReadAll(const std::string& path, std::size_t limit, std::string& bytes) = 0;
  // Creates a file that must not exist yet, writes all of bytes and flushes
  // them to the disk. On failure the file may exist with part of the bytes.
  virtual CreateStatus CreateWithContent(const std::string& path, std::string_view bytes) = 0;
  // Puts from in the place of to in one step, replacing to if it exists.
  virtual bool Replace(const std::string& from, const std::string& to) = 0;
  virtual void Remove(const std::string& path) = 0;
  // True when path is a file its user made read-only. Decided by the file's
  // own marks, not by whether this process could override them (root can).
  virtual bool IsReadOnly(const std::string& path) = 0;
  // Why the last failed step failed, in the system's words; empty if unknown.
  virtual std::string LastError() const { return {}; }
};

// The operating system's files.
FileOps& SystemFileOps();

// Writes bytes to a new file beside path, then renames it over path, so path
// holds either its old or its new content whatever happens. On failure the
// temporary file is removed, path is untouched and the result is false.
bool ReplaceFileContent(FileOps& ops, const std::string& path, std::string_view bytes);

}  // namespace sorami
