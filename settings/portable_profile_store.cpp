/*
 * Keeps no parsed form of the file: GetString looks each value up in the text that ReadText gives,
 * while WriteString loads the text afresh, edits it in memory and replaces the file only when the
 * edit changed something. While reads are held, ReadText keeps its first result until a write or
 * ReleaseReads drops it.
 */
#include "settings/portable_profile_store.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "settings/profile_text.h"

namespace sorami {

namespace {
std::string Because(std::string what, const std::string& systemReason) {
  return systemReason.empty() ? what : what + ": " + systemReason;
}
}  // namespace

std::optional<std::string> PortableProfileStore::ReadText() {
  // A failed read is held too: heldRead_ with an empty heldText_ answers nullopt without trying
  // the file again.
  if (held_ && heldRead_) return heldText_;
  std::string text;
  std::optional<std::string> read;
  if (ops_.ReadAll(path_, maxFileBytes_, text) == ReadStatus::kOk) read = std::move(text);
  if (held_) {
    heldRead_ = true;
    heldText_ = read;
  }
  return read;
}

std::size_t PortableProfileStore::GetString(std::string_view section, std::string_view key,
                                            std::span<char> buffer) {
  if (buffer.empty()) return 0;
  std::optional<std::string> value;
  if (const std::optional<std::string> text = ReadText())
    value = FindProfileValue(*text, section, key);
  // One byte is kept for the NUL: a 5-character value and a 4-byte buffer give 3 characters and a
  // return of 3.
  const std::size_t count = value ? std::min(value->size(), buffer.size() - 1) : 0;
  if (count > 0) std::copy_n(value->data(), count, buffer.data());
  buffer[count] = '\0';
  return count;
}

bool PortableProfileStore::Fail(std::string why) {
  fileFailure_ = std::move(why);
  return false;
}

bool PortableProfileStore::WriteString(std::string_view section, std::string_view key,
                                       std::string_view value) {
  // The file changes, or may have: held reads read it again.
  heldRead_ = false;
  heldText_.reset();
  fileFailure_.clear();
  if (path_.empty()) return Fail("no place for the settings file");
  std::string text;
  const ReadStatus read = ops_.ReadAll(path_, maxFileBytes_, text);
  if (read == ReadStatus::kTooLarge) return Fail("the file is too large to be a settings file");
  // kMissing is let through, so the edit below can build the first section and key of a new file.
  if (read != ReadStatus::kOk && read != ReadStatus::kMissing) {
    return Fail(Because("the file cannot be read", ops_.LastError()));
  }
  switch (SetProfileValue(text, section, key, value)) {
    // Nothing is written for a value already there, so this succeeds even on a read-only file.
    case ProfileEdit::kUnchanged:
      return true;
    case ProfileEdit::kRejected:
      return false;
    case ProfileEdit::kChanged:
      break;
  }
  // The rename below would replace a read-only file without asking.
  if (read == ReadStatus::kOk && ops_.IsReadOnly(path_)) return Fail("the file is read-only");
  if (!ReplaceFileContent(ops_, path_, text)) {
    return Fail(Because("the file cannot be written", ops_.LastError()));
  }
  return true;
}

}  // namespace sorami
