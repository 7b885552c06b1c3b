#include "settings/portable_profile_store.h"

#include <algorithm>
#include <optional>

#include "settings/profile_text.h"

namespace sorami {

std::size_t PortableProfileStore::GetString(std::string_view section, std::string_view key,
                                            std::span<char> buffer) {
  if (buffer.empty()) return 0;
  std::string text;
  std::optional<std::string> value;
  if (ops_.ReadAll(path_, maxFileBytes_, text) == ReadStatus::kOk)
    value = FindProfileValue(text, section, key);
  const std::size_t count = value ? std::min(value->size(), buffer.size() - 1) : 0;
  if (count > 0) std::copy_n(value->data(), count, buffer.data());
  buffer[count] = '\0';
  return count;
}

bool PortableProfileStore::WriteString(std::string_view section, std::string_view key,
                                       std::string_view value) {
  if (path_.empty()) return false;
  std::string text;
  const ReadStatus read = ops_.ReadAll(path_, maxFileBytes_, text);
  if (read != ReadStatus::kOk && read != ReadStatus::kMissing) return false;
  switch (SetProfileValue(text, section, key, value)) {
    case ProfileEdit::kUnchanged:
      return true;
    case ProfileEdit::kRejected:
      return false;
    case ProfileEdit::kChanged:
      break;
  }
  return ReplaceFileContent(ops_, path_, text);
}

}  // namespace sorami
