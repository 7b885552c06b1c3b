/*
 * Implements FileOps twice, on Win32 and on POSIX calls, with one branch compiled per platform,
 * and builds ReplaceFileContent on that interface alone. The replace writes a temporary file
 * through CreateWithContent, swaps it in with Replace and calls Remove when either step fails. The
 * order carries the guarantee: content is flushed and closed before the rename, so the target name
 * never refers to half-written bytes. Small owning wrappers close the handle or descriptor on each
 * early return. On POSIX, failing steps also keep errno's text for LastError.
 */
#include "settings/file_ops.h"

#include <cerrno>
#include <cstring>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace sorami {
namespace {

#ifdef _WIN32

class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (valid()) CloseHandle(h_);
  }
  // CreateFileA signals failure with INVALID_HANDLE_VALUE, not with null.
  bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return h_; }
  // Gives the caller the close result, which the destructor has to drop; the reset keeps the
  // destructor from closing the handle again.
  bool Close() {
    const bool ok = CloseHandle(h_) != 0;
    h_ = INVALID_HANDLE_VALUE;
    return ok;
  }

 private:
  HANDLE h_;
};

class SystemOps final : public FileOps {
 public:
  ReadStatus ReadAll(const std::string& path, std::size_t limit, std::string& bytes) override {
    bytes.clear();
    Handle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
      const DWORD error = GetLastError();
      return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ReadStatus::kMissing
                                                                            : ReadStatus::kFailed;
    }
    char chunk[16384];
    for (;;) {
      DWORD got = 0;
      if (!ReadFile(file.get(), chunk, sizeof chunk, &got, nullptr)) {
        bytes.clear();
        return ReadStatus::kFailed;
      }
      if (got == 0) return ReadStatus::kOk;
      // Checked before the append, so bytes never grows past limit, and a file of exactly limit
      // bytes passes. With limit 20000, chunks of 16384 and 3616 are accepted; 3617 in the second
      // gives kTooLarge.
      if (bytes.size() + got > limit) {
        bytes.clear();
        return ReadStatus::kTooLarge;
      }
      bytes.append(chunk, got);
    }
  }

  CreateStatus CreateWithContent(const std::string& path, std::string_view bytes) override {
    // CREATE_NEW makes the existence check and the creation one step, so an existing file is never
    // overwritten.
    Handle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
      const DWORD error = GetLastError();
      return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? CreateStatus::kExists
                                                                         : CreateStatus::kFailed;
    }
    while (!bytes.empty()) {
      DWORD wrote = 0;
      // WriteFile counts in a DWORD, which a 64-bit size may not fit, so each call asks for at
      // most 1 MiB.
      const DWORD want = bytes.size() > 1u << 20 ? 1u << 20 : static_cast<DWORD>(bytes.size());
      // A successful write of zero bytes also ends the loop, which would otherwise never finish.
      if (!WriteFile(file.get(), bytes.data(), want, &wrote, nullptr) || wrote == 0)
        return CreateStatus::kFailed;
      bytes.remove_prefix(wrote);
    }
    if (!FlushFileBuffers(file.get())) return CreateStatus::kFailed;
    return file.Close() ? CreateStatus::kOk : CreateStatus::kFailed;
  }

  bool Replace(const std::string& from, const std::string& to) override {
    return MoveFileExA(from.c_str(), to.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  }

  void Remove(const std::string& path) override { DeleteFileA(path.c_str()); }

  bool IsReadOnly(const std::string& path) override {
    // A directory or a path that cannot be queried answers false.
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
           (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  }
};

unsigned long ProcessId() {
  return GetCurrentProcessId();
}

#else

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  int get() const { return fd_; }
  bool Close() {
    // The member is cleared before close runs, so even a failed close is not repeated by the
    // destructor, when the number may already belong to another file.
    const int fd = fd_;
    fd_ = -1;
    return close(fd) == 0;
  }

 private:
  int fd_;
};

class SystemOps final : public FileOps {
 public:
  ReadStatus ReadAll(const std::string& path, std::size_t limit, std::string& bytes) override {
    bytes.clear();
    Fd file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0)
      return errno == ENOENT || errno == ENOTDIR ? ReadStatus::kMissing
                                                 : Failed(ReadStatus::kFailed);
    char chunk[16384];
    for (;;) {
      const ssize_t got = read(file.get(), chunk, sizeof chunk);
      if (got < 0) {
        // A signal arrived before any data did; the same read is simply tried again.
        if (errno == EINTR) continue;
        bytes.clear();
        return Failed(ReadStatus::kFailed);
      }
      if (got == 0) return ReadStatus::kOk;
      if (bytes.size() + static_cast<std::size_t>(got) > limit) {
        bytes.clear();
        return ReadStatus::kTooLarge;
      }
      bytes.append(chunk, static_cast<std::size_t>(got));
    }
  }

  CreateStatus CreateWithContent(const std::string& path, std::string_view bytes) override {
    // The umask narrows 0666; Replace later copies the mode of the file being replaced.
    Fd file(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (file.get() < 0) {
      if (errno == EEXIST) return CreateStatus::kExists;
      return Failed(CreateStatus::kFailed);
    }
    while (!bytes.empty()) {
      const ssize_t wrote = write(file.get(), bytes.data(), bytes.size());
      if (wrote < 0 && errno == EINTR) continue;
      // A write that returns 0 sets no errno, so one is supplied for Failed to record.
      if (wrote == 0) errno = ENOSPC;
      if (wrote <= 0) return Failed(CreateStatus::kFailed);
      bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
    if (fsync(file.get()) != 0) return Failed(CreateStatus::kFailed);
    return file.Close() ? CreateStatus::kOk : Failed(CreateStatus::kFailed);
  }

  bool Replace(const std::string& from, const std::string& to) override {
    // The new file keeps the old one's permissions (a private file stays private).
    struct stat old {};
    // Done before the rename, so the target name never shows the temporary file's wider mode: an
    // old 0600 turns a new 0644 into 0600 first. With no old file, stat fails and the new mode
    // stays.
    if (stat(to.c_str(), &old) == 0) chmod(from.c_str(), old.st_mode & 07777);
    if (rename(from.c_str(), to.c_str()) != 0) return Failed(false);
    // Make the rename itself durable; the content already is.
    const std::size_t slash = to.rfind('/');
    // "a.ini" gives ".", "/a.ini" gives "/" (the substring would be empty), and "/x/a.ini" gives
    // "/x".
    const std::string dir = slash == std::string::npos ? "."
                            : slash == 0               ? "/"
                                                       : to.substr(0, slash);
    Fd dirFd(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dirFd.get() >= 0) fsync(dirFd.get());
    return true;
  }

  void Remove(const std::string& path) override { unlink(path.c_str()); }

  // No write bit at all is a read-only file; a file this user may not write
  // for other reasons (another owner's) is one too.
  bool IsReadOnly(const std::string& path) override {
    struct stat file {};
    if (stat(path.c_str(), &file) != 0 || !S_ISREG(file.st_mode)) return false;
    // For root, access can succeed even on mode 0444, so the write bits are tested on their own.
    return (file.st_mode & 0222) == 0 || access(path.c_str(), W_OK) != 0;
  }

  std::string LastError() const override { return lastError_; }

 private:
  template <typename T>
  T Failed(T result) {
    // Runs while the return value is built, before the caller's Fd closes and could change errno.
    // Remove does not come through here, so the reason outlives the cleanup.
    lastError_ = std::strerror(errno);
    return result;
  }

  std::string lastError_;
};

unsigned long ProcessId() {
  return static_cast<unsigned long>(getpid());
}

#endif

}  // namespace

FileOps& SystemFileOps() {
  static SystemOps ops;
  return ops;
}

bool ReplaceFileContent(FileOps& ops, const std::string& path, std::string_view bytes) {
  // Same directory as the file, so the rename never crosses file systems.
  const std::string stem = path + "." + std::to_string(ProcessId()) + ".";
  for (int attempt = 0; attempt < 100; ++attempt) {
    // For "a.ini" in process 42 the names run "a.ini.42.0.tmp", "a.ini.42.1.tmp" and so on. A name
    // already taken is skipped and left alone, since this call did not create it.
    const std::string temp = stem + std::to_string(attempt) + ".tmp";
    const CreateStatus created = ops.CreateWithContent(temp, bytes);
    if (created == CreateStatus::kExists) continue;
    if (created == CreateStatus::kOk && ops.Replace(temp, path)) return true;
    // Reached after a failed write or a failed rename; either may leave the temporary file behind.
    ops.Remove(temp);
    return false;
  }
  return false;
}

}  // namespace sorami
