// The portable store beyond the shared contract: what it refuses, and that a
// write which cannot finish leaves the old file whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "settings/file_ops.h"
#include "settings/portable_profile_store.h"
#include "settings/settings_file.h"
#include "tests/settings/temp_dir.h"

namespace sorami {
namespace {

using ::sorami::testing::ReadBytes;
using ::sorami::testing::TempDir;
using ::sorami::testing::WriteBytes;

const std::string kOld = "; kept\r\n[Data]\r\nX=1\r\n\r\n[Other]\r\nB = 2\r\n";

std::string Get(ProfileStore& store, std::string_view section, std::string_view key) {
  char buffer[511];
  return std::string(buffer, store.GetString(section, key, buffer));
}

TEST(PortableStore, EmptyBufferIsLeftAlone) {
  TempDir dir;
  WriteBytes(dir.File("a.ini"), kOld);
  PortableProfileStore store(dir.File("a.ini"));
  char untouched = '#';
  EXPECT_EQ(store.GetString("Data", "X", std::span<char>(&untouched, 0)), 0u);
  EXPECT_EQ(untouched, '#');
}

// What cannot be stored on one line is refused rather than allowed to break
// the file's structure.
TEST(PortableStore, RefusesWhatWouldBreakTheFile) {
  struct Row {
    const char* what;
    std::string section, key, value;
  };
  const Row rows[] = {
      {"line end in value", "Data", "X", "1\r\nY=2"},
      {"line feed in value", "Data", "X", "1\nY"},
      {"NUL in value", "Data", "X", std::string("1\0", 2)},
      {"equals in key", "Data", "X=Y", "1"},
      {"key looks like a header", "Data", "[X]", "1"},
      {"line end in section", "Da\nta", "X", "1"},
      {"empty key", "Data", "", "1"},
      {"empty section", " ", "X", "1"},
  };
  TempDir dir;
  const std::string path = dir.File("a.ini");
  WriteBytes(path, kOld);
  PortableProfileStore store(path);
  for (const Row& row : rows) {
    EXPECT_FALSE(store.WriteString(row.section, row.key, row.value)) << row.what;
    EXPECT_EQ(ReadBytes(path), kOld) << row.what;
  }
  EXPECT_FALSE(PortableProfileStore("").WriteString("Data", "X", "1"));
}

TEST(PortableStore, FileOverTheLimitIsNeitherReadNorWritten) {
  TempDir dir;
  const std::string path = dir.File("big.ini");
  const std::string atLimit = "[Data]\r\nX=1\r\n" + std::string(1000, 'j');
  WriteBytes(path, atLimit);
  PortableProfileStore store(path, SystemFileOps(), atLimit.size());
  EXPECT_EQ(Get(store, "Data", "X"), "1");

  const std::string overLimit = atLimit + "k";
  WriteBytes(path, overLimit);
  EXPECT_EQ(Get(store, "Data", "X"), "");
  EXPECT_FALSE(store.WriteString("Data", "X", "2"));
  EXPECT_EQ(ReadBytes(path), overLimit);
}

TEST(PortableStore, LargeFileUnderTheDefaultLimitIsEdited) {
  TempDir dir;
  const std::string path = dir.File("large.ini");
  const std::string filler(3u << 20, 'z');  // one 3 MiB line
  WriteBytes(path, "[Data]\nX=1\n" + filler + "\n");
  PortableProfileStore store(path);
  ASSERT_TRUE(store.WriteString("Data", "X", "2"));
  EXPECT_EQ(ReadBytes(path), "[Data]\nX=2\n" + filler + "\n");
}

// The system's files, with one chosen step made to fail the way a full disk
// or a crash would.
enum class FailAt { kNothing, kCreate, kHalfWritten, kFlush, kReplace, kNameTakenOnce };

class FaultyOps final : public FileOps {
 public:
  explicit FaultyOps(FailAt at) : at_(at) {}
  ReadStatus ReadAll(const std::string& path, std::size_t limit, std::string& bytes) override {
    return real_.ReadAll(path, limit, bytes);
  }
  CreateStatus CreateWithContent(const std::string& path, std::string_view bytes) override {
    switch (at_) {
      case FailAt::kCreate:
        return CreateStatus::kFailed;
      case FailAt::kHalfWritten:
        static_cast<void>(real_.CreateWithContent(path, bytes.substr(0, bytes.size() / 2)));
        return CreateStatus::kFailed;
      case FailAt::kFlush:
        static_cast<void>(real_.CreateWithContent(path, bytes));
        return CreateStatus::kFailed;
      case FailAt::kNameTakenOnce:
        if (!nameTaken_) {
          nameTaken_ = true;
          return CreateStatus::kExists;
        }
        break;
      default:
        break;
    }
    return real_.CreateWithContent(path, bytes);
  }
  bool Replace(const std::string& from, const std::string& to) override {
    return at_ != FailAt::kReplace && real_.Replace(from, to);
  }
  void Remove(const std::string& path) override { real_.Remove(path); }
  bool IsReadOnly(const std::string& path) override { return real_.IsReadOnly(path); }

 private:
  FileOps& real_ = SystemFileOps();
  FailAt at_;
  bool nameTaken_ = false;
};

TEST(PortableStoreAtomicWrite, FailedStepLeavesOldFileWhole) {
  struct Row {
    const char* what;
    FailAt at;
    bool written;
  };
  const Row rows[] = {
      {"all steps work", FailAt::kNothing, true},
      {"temporary file cannot be made", FailAt::kCreate, false},
      {"disk full half way", FailAt::kHalfWritten, false},
      {"flush to disk fails", FailAt::kFlush, false},
      {"rename fails", FailAt::kReplace, false},
      {"temporary name already taken", FailAt::kNameTakenOnce, true},
  };
  for (const Row& row : rows) {
    TempDir dir;
    const std::string path = dir.File("widget.ini");
    WriteBytes(path, kOld);
    FaultyOps ops(row.at);
    PortableProfileStore store(path, ops);
    EXPECT_EQ(store.WriteString("Data", "X", "150"), row.written) << row.what;
    EXPECT_EQ(ReadBytes(path),
              row.written ? "; kept\r\n[Data]\r\nX=150\r\n\r\n[Other]\r\nB = 2\r\n" : kOld)
        << row.what;
    EXPECT_EQ(dir.EntryCount(), 1u) << row.what << ": temporary file left behind";
  }
}

// Real failures, no seam: paths the system itself refuses.
TEST(PortableStoreAtomicWrite, UnwritablePathsFailCleanly) {
  TempDir dir;
  // The settings path is a directory: never read as a file nor replaced.
  const std::string directory = dir.File("widget.ini");
  std::filesystem::create_directory(directory);
  PortableProfileStore onDirectory(directory);
  EXPECT_EQ(Get(onDirectory, "Data", "X"), "");
  EXPECT_FALSE(onDirectory.WriteString("Data", "X", "1"));
  EXPECT_TRUE(std::filesystem::is_directory(directory));
  EXPECT_TRUE(std::filesystem::is_empty(directory));

  // The parent of the settings path is a regular file: no temporary file can be made.
  const std::string parent = dir.File("plain");
  WriteBytes(parent, kOld);
  PortableProfileStore underFile(parent + "/widget.ini");
  EXPECT_EQ(Get(underFile, "Data", "X"), "");
  EXPECT_FALSE(underFile.WriteString("Data", "X", "1"));
  EXPECT_EQ(ReadBytes(parent), kOld);
  EXPECT_NE(underFile.FileFailure(), "");

  // A missing directory is not created by the store, as with the system's functions.
  PortableProfileStore inMissingDir(dir.File("missing") + "/widget.ini");
  EXPECT_FALSE(inMissingDir.WriteString("Data", "X", "1"));
  EXPECT_EQ(dir.EntryCount(), 2u);
}

namespace fs = std::filesystem;

fs::perms WriteBits(const std::string& path) {
  return fs::status(path).permissions() &
         (fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write);
}

// The user's own mark decides, also for a user (root) whom the system would
// let write anyway.
TEST(PortableStoreFileMode, ReadOnlyFileIsLeftAsItIs) {
  TempDir dir;
  const std::string path = dir.File("widget.ini");
  WriteBytes(path, kOld);
  fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  PortableProfileStore store(path);
  EXPECT_FALSE(store.WriteString("Data", "X", "150"));
  EXPECT_NE(store.FileFailure().find("read-only"), std::string::npos) << store.FileFailure();
  EXPECT_EQ(ReadBytes(path), kOld);
  EXPECT_EQ(WriteBits(path), fs::perms::none);
  EXPECT_EQ(dir.EntryCount(), 1u);
  // Reading still works, and an unchanged value needs no write.
  EXPECT_EQ(Get(store, "Data", "X"), "1");
  EXPECT_TRUE(store.WriteString("Data", "X", "1"));
  EXPECT_EQ(store.FileFailure(), "");
}

TEST(PortableStoreFileMode, RewriteKeepsTheFileMode) {
  TempDir dir;
  const std::string path = dir.File("widget.ini");
  WriteBytes(path, kOld);
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
  const fs::perms before = fs::status(path).permissions();
  PortableProfileStore store(path);
  EXPECT_TRUE(store.WriteString("Data", "X", "150"));
  EXPECT_EQ(store.FileFailure(), "");
  EXPECT_EQ(fs::status(path).permissions(), before);
  EXPECT_EQ(Get(store, "Data", "X"), "150");
}

// Counts the reads of the file, so a test sees how often the store goes to it.
class CountingOps final : public FileOps {
 public:
  ReadStatus ReadAll(const std::string& path, std::size_t limit, std::string& bytes) override {
    ++reads;
    return real_.ReadAll(path, limit, bytes);
  }
  CreateStatus CreateWithContent(const std::string& path, std::string_view bytes) override {
    return real_.CreateWithContent(path, bytes);
  }
  bool Replace(const std::string& from, const std::string& to) override {
    return real_.Replace(from, to);
  }
  void Remove(const std::string& path) override { real_.Remove(path); }
  bool IsReadOnly(const std::string& path) override { return real_.IsReadOnly(path); }

  int reads = 0;

 private:
  FileOps& real_ = SystemFileOps();
};

TEST(PortableStoreHeldReads, OneReadForAllKeysAndWritesSeenAtOnce) {
  TempDir dir;
  const std::string path = dir.File("held.ini");
  for (const bool exists : {true, false}) {
    SCOPED_TRACE(exists ? "file exists" : "no file yet");
    std::filesystem::remove(path);
    if (exists) WriteBytes(path, kOld);
    CountingOps ops;
    PortableProfileStore store(path, ops);
    SettingsFile settings(store);
    {
      const SettingsFile::ReadHold hold = settings.HoldReads();
      EXPECT_EQ(settings.ReadSetting("Data", "X"), exists ? "1" : "");
      EXPECT_EQ(settings.ReadSetting("Other", "B"), exists ? "2" : "");
      EXPECT_EQ(settings.ReadSetting("Data", "Y"), "");
      EXPECT_EQ(ops.reads, 1);
      // A write inside the hold is read back, not the text from before it.
      settings.WriteSetting("Data", "Y", "7");
      EXPECT_EQ(settings.ReadSetting("Data", "Y"), "7");
    }
    // Outside a hold every read goes to the file: another program may change it.
    WriteBytes(path, "[Data]\r\nX=5\r\n");
    const int before = ops.reads;
    EXPECT_EQ(settings.ReadSetting("Data", "X"), "5");
    EXPECT_EQ(settings.ReadSetting("Data", "X"), "5");
    EXPECT_EQ(ops.reads, before + 2);
  }
}

}  // namespace
}  // namespace sorami
