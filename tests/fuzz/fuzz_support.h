// What the fuzz targets share: a property check that stops the run where it
// fails, a UTF-8 check of their own, a settings file held in memory, and the
// names a profile text holds.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "settings/file_ops.h"

namespace sorami::fuzz {

// libFuzzer keeps the input that made the process abort. Each property's
// text is its own, so it says where the check is.
inline void Require(bool holds, std::string_view property) {
  if (holds) return;
  std::fprintf(stderr, "property does not hold: %.*s\n", static_cast<int>(property.size()),
               property.data());
  std::abort();
}

// Files in memory, so a run touches no disk and each input starts afresh.
class MemoryFileOps final : public FileOps {
 public:
  ReadStatus ReadAll(const std::string& path, std::size_t limit, std::string& bytes) override {
    bytes.clear();
    const auto found = files.find(path);
    if (found == files.end()) return ReadStatus::kMissing;
    if (found->second.size() > limit) return ReadStatus::kTooLarge;
    bytes = found->second;
    return ReadStatus::kOk;
  }
  CreateStatus CreateWithContent(const std::string& path, std::string_view bytes) override {
    if (files.contains(path)) return CreateStatus::kExists;
    files.emplace(path, std::string(bytes));
    return CreateStatus::kOk;
  }
  bool Replace(const std::string& from, const std::string& to) override {
    const auto found = files.find(from);
    if (found == files.end()) return false;
    std::string bytes = std::move(found->second);
    files.erase(found);
    files[to] = std::move(bytes);
    return true;
  }
  void Remove(const std::string& path) override { files.erase(path); }
  bool IsReadOnly(const std::string&) override { return false; }

  std::map<std::string, std::string> files;
};

inline constexpr bool IsLineEnd(char c) {
  return c == '\r' || c == '\n';
}

// Well-formed UTF-8 by the table of well-formed byte sequences, read here
// apart from the decoder under test.
inline bool WellFormedUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto at = [&](std::size_t k) {
      return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0u;
    };
    const unsigned b0 = at(0);
    std::size_t length = 0;
    unsigned low = 0x80, high = 0xBF;
    if (b0 <= 0x7F) {
      length = 1;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
      length = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      length = 3;
      low = b0 == 0xE0 ? 0xA0 : 0x80;
      high = b0 == 0xED ? 0x9F : 0xBF;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      length = 4;
      low = b0 == 0xF0 ? 0x90 : 0x80;
      high = b0 == 0xF4 ? 0x8F : 0xBF;
    } else {
      return false;
    }
    if (length > 1 && (at(1) < low || at(1) > high)) return false;
    for (std::size_t k = 2; k < length; ++k) {
      if (at(k) < 0x80 || at(k) > 0xBF) return false;
    }
    i += length;
  }
  return true;
}

// Section and key names as a reader of the file would guess them, each key
// with the section it stands in; a rough parse of its own, so it cannot share
// a mistake with the reader under test. At most limit pairs.
inline std::vector<std::pair<std::string, std::string>> NamesIn(std::string_view text,
                                                                std::size_t limit = 64) {
  std::vector<std::pair<std::string, std::string>> names;
  std::string section;
  std::size_t pos = 0;
  while (pos < text.size() && names.size() < limit) {
    std::size_t end = pos;
    while (end < text.size() && !IsLineEnd(text[end])) ++end;
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (line.empty()) continue;
    if (line.front() == '[') {
      const std::size_t close = line.rfind(']');
      section = std::string(
          line.substr(1, close == std::string_view::npos ? line.size() - 1 : close - 1));
      continue;
    }
    names.emplace_back(section, std::string(line.substr(0, line.find('='))));
  }
  return names;
}

// Names as the profile functions compare them: surrounding blanks ignored,
// ASCII case ignored.
inline bool SameProfileName(std::string_view a, std::string_view b) {
  const auto trim = [](std::string_view s) {
    constexpr std::string_view kSpace(" \t\r\n\v\f\x1a");
    const std::size_t first = s.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return std::string_view();
    return s.substr(first, s.find_last_not_of(kSpace) - first + 1);
  };
  a = trim(a);
  b = trim(b);
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The bytes of before that an edit into after took away, found by the longest
// common prefix and suffix, so never more than the edit really removed.
inline std::string_view RemovedBytes(std::string_view before, std::string_view after) {
  std::size_t prefix = 0;
  while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix])
    ++prefix;
  std::size_t suffix = 0;
  while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
         before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
    ++suffix;
  return before.substr(prefix, before.size() - prefix - suffix);
}

}  // namespace sorami::fuzz
