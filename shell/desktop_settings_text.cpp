/*
 * Reads two published forms of desktop settings, resource text and a binary settings blob, and
 * turns them into a resolution and a double-click time. Two parsers return an optional value; two
 * thin functions on top round or range-check it and put a default in place of none. The blob is
 * walked by a reader whose position only moves forward, so fields must be read in wire order, even
 * those whose value is dropped. Nothing is kept between calls.
 */
#include "shell/desktop_settings_text.h"

#include <charconv>
#include <cmath>
#include <cstddef>

#include "shell/display_scale.h"
#include "shell/double_click.h"

namespace sorami {

namespace {

constexpr double kLowestDpi = 1, kHighestDpi = 10000;
constexpr std::int32_t kLongestDoubleClickMs = 5000;

std::string_view Trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// Reads the XSETTINGS wire format: fields in the byte order the blob names,
// strings padded to four bytes. Every read checks the bounds first.
class BlobReader {
 public:
  BlobReader(std::span<const unsigned char> blob, bool bigEndian)
      : blob_(blob), bigEndian_(bigEndian) {}

  bool Skip(std::size_t count) {
    // at_ never passes blob_.size(), so this subtraction cannot wrap, while a sum at_ + count
    // could for a huge count.
    if (count > blob_.size() - at_) return false;
    at_ += count;
    return true;
  }
  // Takes the most significant byte first, whichever end it lies at: bytes 01 02 give 0x0102
  // big-endian and 0x0201 little-endian. More than four bytes would push the top ones out of the
  // value.
  std::optional<std::uint32_t> Card(std::size_t bytes) {
    if (bytes > blob_.size() - at_) return std::nullopt;
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < bytes; ++i) {
      const std::uint32_t byte = blob_[at_ + (bigEndian_ ? i : bytes - 1 - i)];
      value = (value << 8) | byte;
    }
    at_ += bytes;
    return value;
  }
  std::optional<std::string_view> PaddedText(std::size_t length) {
    // Length 5 takes 8 bytes, 8 takes 8 and 0 takes none. Near the top of a 32-bit size_t the sum
    // wraps to a small number, which the first test below catches. The returned text points into
    // the blob and is valid only as long as its bytes are.
    const std::size_t padded = (length + 3) / 4 * 4;
    if (padded < length || padded > blob_.size() - at_) return std::nullopt;
    const std::string_view text(reinterpret_cast<const char*>(blob_.data() + at_), length);
    at_ += padded;
    return text;
  }

 private:
  std::span<const unsigned char> blob_;
  bool bigEndian_;
  std::size_t at_ = 0;
};

enum class SettingType : std::uint32_t { kInteger = 0, kString = 1, kColour = 2 };

}  // namespace

std::optional<double> XftDpiFromResources(std::string_view resources) {
  std::optional<double> dpi;
  while (!resources.empty()) {
    const std::size_t end = resources.find('\n');
    const std::string_view line = resources.substr(0, end);
    resources = end == std::string_view::npos ? std::string_view{} : resources.substr(end + 1);
    const std::size_t colon = line.find(':');
    // The whole name must match, so a commented line such as "! Xft.dpi: 96" is passed over.
    if (colon == std::string_view::npos || Trim(line.substr(0, colon)) != "Xft.dpi") continue;
    const std::string_view value = Trim(line.substr(colon + 1));
    double parsed = 0;
    // from_chars ignores the locale, so the decimal point is always '.'. It stops at the first
    // character it cannot use, hence the check that all was read ("96x" is refused), and it
    // accepts "inf" and "nan", hence isfinite.
    const auto [rest, error] = std::from_chars(value.data(), value.data() + value.size(), parsed);
    // The last entry wins, as in the resource database itself.
    if (error == std::errc{} && rest == value.data() + value.size() && std::isfinite(parsed) &&
        parsed >= kLowestDpi && parsed <= kHighestDpi) {
      dpi = parsed;
    } else {
      // A bad later entry also cancels a good earlier one: 120 followed by "x" gives none.
      dpi.reset();
    }
  }
  return dpi;
}

std::optional<std::int32_t> XSettingsInteger(std::span<const unsigned char> blob,
                                             std::string_view name) {
  if (blob.empty() || blob[0] > 1) return std::nullopt;
  BlobReader in(blob, /*bigEndian=*/blob[0] == 1);
  if (!in.Skip(4) || !in.Card(4)) return std::nullopt;  // byte order, padding, serial
  const std::optional<std::uint32_t> count = in.Card(4);
  if (!count) return std::nullopt;
  // The count needs no check of its own: each setting takes bytes, so a count too large for the
  // blob ends at a failed read.
  for (std::uint32_t i = 0; i < *count; ++i) {
    const std::optional<std::uint32_t> type = in.Card(1);
    if (!type || !in.Skip(1)) return std::nullopt;
    const std::optional<std::uint32_t> nameLength = in.Card(2);
    if (!nameLength) return std::nullopt;
    const std::optional<std::string_view> settingName = in.PaddedText(*nameLength);
    if (!settingName || !in.Card(4)) return std::nullopt;  // last-change serial
    switch (static_cast<SettingType>(*type)) {
      case SettingType::kInteger: {
        const std::optional<std::uint32_t> value = in.Card(4);
        if (!value) return std::nullopt;
        // The first match ends the walk, and what follows is not examined. The bits are kept as
        // they are, so 0xFFFFFFFF becomes -1.
        if (*settingName == name) return static_cast<std::int32_t>(*value);
        break;
      }
      case SettingType::kString: {
        const std::optional<std::uint32_t> length = in.Card(4);
        if (!length || !in.PaddedText(*length)) return std::nullopt;
        break;
      }
      case SettingType::kColour:
        if (!in.Skip(8)) return std::nullopt;
        break;
      default:
        return std::nullopt;  // an unknown type has an unknown length
    }
  }
  return std::nullopt;
}

int DesktopDpiFromResources(std::string_view resources) {
  const std::optional<double> dpi = XftDpiFromResources(resources);
  // Halves round away from zero: 143.5 gives 144, the first value DrawScaleForDpi draws at scale
  // 2.
  return dpi ? static_cast<int>(std::lround(*dpi)) : kBaseDpi;
}

int DoubleClickMsFromXSettings(std::span<const unsigned char> blob) {
  const std::optional<std::int32_t> ms = XSettingsInteger(blob, "Net/DoubleClickTime");
  return ms && *ms > 0 && *ms <= kLongestDoubleClickMs ? *ms : kDefaultDoubleClickMs;
}

}  // namespace sorami
