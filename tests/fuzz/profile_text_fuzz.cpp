// Any profile text, any names and value: the reader and writer neither crash
// nor trip a sanitizer, a written value reads back, and every other key reads
// the same before and after the write.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "settings/portable_profile_store.h"
#include "settings/profile_text.h"
#include "tests/fuzz/fuzz_support.h"

namespace sorami::fuzz {
namespace {

constexpr std::array<std::string_view, 14> kNames = {
    "Data",     "Other", "data",  " Data ", "X",   "Y", "VOLLEVEL",
    "VOLSTART", "keep",  "Extra", "a=b",    "[x]", "",  "k"};
constexpr std::array<std::string_view, 10> kValues = {"150", "-99999999",  "ON",   "Large", "",
                                                      " 7 ", "\"quoted\"", "1e40", "a=b",   "x\ry"};

// A name or value: one of the table's, or a piece of the text itself, so the
// fuzzer reaches any bytes while the seeds stay plain profile files.
std::string Pick(FuzzedDataProvider& input, std::span<const std::string_view> table,
                 std::string_view text) {
  const auto choice = input.ConsumeIntegral<std::uint8_t>();
  if (choice < table.size()) return std::string(table[choice]);
  if (text.empty()) return {};
  const std::size_t at = input.ConsumeIntegral<std::uint16_t>() % text.size();
  return std::string(text.substr(at, choice % 40));
}

constexpr bool IsProfileSpace(char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1a';
}

// A value the reader gives back byte for byte: no white space around it and
// not wrapped in quotes (the reader strips both, as the system's does).
bool ReadsBackAsWritten(std::string_view value) {
  if (value.empty()) return true;
  if (IsProfileSpace(value.front()) || IsProfileSpace(value.back())) return false;
  return !(value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
           value.back() == value.front());
}

void CheckTextEdit(const std::string& before, const std::string& section, const std::string& key,
                   const std::string& value) {
  // Fewer names in a large file: each lookup reads the whole text.
  const auto names = NamesIn(before, before.size() > 65536 ? 8 : 64);
  std::vector<std::optional<std::string>> old;
  for (const auto& [s, k] : names) old.push_back(FindProfileValue(before, s, k));

  std::string after = before;
  const ProfileEdit edit = SetProfileValue(after, section, key, value);
  if (edit == ProfileEdit::kRejected) {
    Require(after == before, "a refused write leaves the text alone");
    return;
  }
  if (edit == ProfileEdit::kUnchanged) Require(after == before, "an unchanged write edits nothing");

  const std::optional<std::string> read = FindProfileValue(after, section, key);
  Require(read.has_value(), "a written key is found");
  if (ReadsBackAsWritten(value)) Require(*read == value, "a written value reads back");
  Require(RemovedBytes(before, after).find_first_of("\r\n") == std::string_view::npos,
          "a write removes no line end, so no other line changes");

  for (std::size_t i = 0; i < names.size(); ++i) {
    const auto& [s, k] = names[i];
    if (SameProfileName(s, section) && SameProfileName(k, key)) continue;
    Require(FindProfileValue(after, s, k) == old[i], "every other key reads as before");
  }
}

// The store over the same text: reads cut to the buffer and always ended, a
// write puts in the file what the text edit gives.
void CheckStore(const std::string& before, const std::string& section, const std::string& key,
                const std::string& value, std::size_t bufferSize) {
  MemoryFileOps files;
  files.files["a.ini"] = before;
  PortableProfileStore store("a.ini", files);

  std::string buffer(bufferSize, '#');
  const std::size_t count = store.GetString(section, key, std::span<char>(buffer));
  const std::string whole = before.size() > PortableProfileStore::kDefaultMaxFileBytes
                                ? std::string()
                                : FindProfileValue(before, section, key).value_or("");
  if (bufferSize == 0) {
    Require(count == 0, "an empty buffer gives nothing");
  } else {
    Require(count < bufferSize && buffer[count] == '\0', "a read is cut to the buffer and ended");
    Require(whole.compare(0, count, buffer, 0, count) == 0 &&
                (count == whole.size() || count == bufferSize - 1),
            "a read gives the value, or as much of it as fits");
  }

  if (before.size() > PortableProfileStore::kDefaultMaxFileBytes) {
    // Not a settings file of ours: it reads as empty and is never written.
    Require(count == 0, "a file past the size limit reads as empty");
    Require(!store.WriteString(section, key, value), "a file past the size limit is not written");
    Require(files.files["a.ini"] == before, "a file past the size limit is left alone");
    return;
  }
  std::string edited = before;
  const ProfileEdit edit = SetProfileValue(edited, section, key, value);
  const bool wrote = store.WriteString(section, key, value);
  Require(wrote == (edit != ProfileEdit::kRejected), "the store accepts what the text accepts");
  Require(files.files.size() == 1, "no temporary file is left behind");
  Require(files.files["a.ini"] == edited, "the store writes the edited text");
}

}  // namespace
}  // namespace sorami::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace sorami::fuzz;
  FuzzedDataProvider input(data, size);
  // The choices come from the input's end, the text is the rest.
  const std::string full(reinterpret_cast<const char*>(data), size);
  const std::string section = Pick(input, kNames, full);
  const std::string key = Pick(input, kNames, full);
  const std::string value = Pick(input, kValues, full);
  const std::size_t bufferSize = input.ConsumeIntegralInRange<std::size_t>(0, 600);
  const std::string text = input.ConsumeRemainingBytesAsString();

  CheckTextEdit(text, section, key, value);
  CheckStore(text, section, key, value, bufferSize);
  return 0;
}
