// Any bytes as the desktop's settings, read both as an XSETTINGS blob (which
// any X client may publish) and as the resource database text that carries
// Xft.dpi. Each answer is the one a reading of its own here gives, or the
// default; a second reading of the same bytes agrees; and a value found in
// the first bytes of a blob is found in the whole blob too, so no answer
// rests on bytes past those read.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/desktop_settings_text.h"
#include "shell/display_scale.h"
#include "shell/double_click.h"
#include "tests/fuzz/fuzz_support.h"

namespace sorami::fuzz {
namespace {

using Bytes = std::span<const unsigned char>;

// The wire format read by offsets, not by a cursor: a setting's value is
// found where its header says, or the blob ends before it.
class XSettingsModel {
 public:
  explicit XSettingsModel(Bytes blob) : blob_(blob) {}

  // The first integer setting called name, before anything malformed.
  std::optional<std::uint32_t> Integer(std::string_view name) const {
    if (blob_.size() < 12 || blob_[0] > 1) return std::nullopt;
    const std::uint64_t count = Number(8, 4);
    std::uint64_t at = 12;
    for (std::uint64_t i = 0; i < count; ++i) {
      if (!Has(at, 4)) return std::nullopt;
      const unsigned type = blob_[at];
      const std::uint64_t nameLength = Number(at + 2, 2);
      const std::uint64_t nameAt = at + 4;
      const std::uint64_t valueAt = nameAt + Padded(nameLength) + 4;  // past the serial
      if (!Has(nameAt, Padded(nameLength)) || !Has(valueAt - 4, 4)) return std::nullopt;
      std::uint64_t next = 0;
      if (type == 0) {
        next = valueAt + 4;
      } else if (type == 1) {
        if (!Has(valueAt, 4)) return std::nullopt;
        next = valueAt + 4 + Padded(Number(valueAt, 4));
      } else if (type == 2) {
        next = valueAt + 8;
      } else {
        return std::nullopt;
      }
      if (!Has(at, next - at)) return std::nullopt;
      const std::string_view settingName(reinterpret_cast<const char*>(blob_.data() + nameAt),
                                         nameLength);
      if (type == 0 && settingName == name) return static_cast<std::uint32_t>(Number(valueAt, 4));
      at = next;
    }
    return std::nullopt;
  }

 private:
  static std::uint64_t Padded(std::uint64_t length) { return (length + 3) & ~std::uint64_t{3}; }
  bool Has(std::uint64_t at, std::uint64_t length) const {
    return at <= blob_.size() && length <= blob_.size() - at;
  }
  std::uint64_t Number(std::uint64_t at, int bytes) const {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) {
      const int shift = 8 * (blob_[0] == 1 ? bytes - 1 - i : i);
      value |= std::uint64_t{blob_[at + static_cast<std::uint64_t>(i)]} << shift;
    }
    return value;
  }

  Bytes blob_;
};

// Xft.dpi as the database's last line for it gives it: a plain decimal
// number, whole or with a fraction or exponent, of a plausible size.
std::optional<double> ModelDpi(std::string_view text) {
  std::optional<double> dpi;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(start, end - start));
    start = end + 1;
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const auto trim = [](std::string s) {
      const std::size_t first = s.find_first_not_of(" \t\r");
      if (first == std::string::npos) return std::string();
      return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
    };
    if (trim(line.substr(0, colon)) != "Xft.dpi") continue;
    const std::string value = trim(line.substr(colon + 1));
    dpi.reset();
    const bool decimal = !value.empty() &&
                         value.find_first_not_of("0123456789.eE+-") == std::string::npos &&
                         (std::isdigit(static_cast<unsigned char>(value[0])) || value[0] == '.');
    if (!decimal) continue;
    char* rest = nullptr;
    const double parsed = std::strtod(value.c_str(), &rest);
    if (rest == value.c_str() + value.size() && std::isfinite(parsed) && parsed >= 1 &&
        parsed <= 10000) {
      dpi = parsed;
    }
  }
  return dpi;
}

constexpr std::array<std::string_view, 4> kNames = {"Net/DoubleClickTime", "Xft/DPI",
                                                    "Gdk/WindowScalingFactor", ""};

std::optional<std::int32_t> AsSigned(std::optional<std::uint32_t> value) {
  if (!value) return std::nullopt;
  return static_cast<std::int32_t>(*value);
}

void CheckBlob(Bytes blob) {
  const XSettingsModel model(blob);
  // A copy one byte off the original's alignment, read again.
  std::vector<unsigned char> shifted(blob.size() + 1);
  std::copy(blob.begin(), blob.end(), shifted.begin() + 1);
  const Bytes again = Bytes(shifted).subspan(1);
  for (const std::string_view name : kNames) {
    const std::optional<std::int32_t> value = XSettingsInteger(blob, name);
    Require(value == AsSigned(model.Integer(name)), "a blob's setting is the one its fields hold");
    Require(XSettingsInteger(again, name) == value, "a second reading of a blob agrees");
  }
  const std::optional<std::int32_t> ms = AsSigned(model.Integer("Net/DoubleClickTime"));
  const int taken = DoubleClickMsFromXSettings(blob);
  Require(taken == (ms && *ms >= 1 && *ms <= 5000 ? *ms : kDefaultDoubleClickMs),
          "the double-click time is the desktop's usable one or the default");

  // Cut after a few places: a value the first bytes give, the whole gives too.
  for (const std::size_t cut : {blob.size() / 2, blob.size() * 7 / 8, blob.size() - 1}) {
    if (cut >= blob.size()) continue;
    for (const std::string_view name : kNames) {
      const std::optional<std::int32_t> early = XSettingsInteger(blob.first(cut), name);
      if (early) Require(XSettingsInteger(blob, name) == early, "no answer rests on later bytes");
    }
  }
}

void CheckResources(std::string_view text) {
  const std::optional<double> dpi = XftDpiFromResources(text);
  const std::optional<double> model = ModelDpi(text);
  Require(dpi.has_value() == model.has_value() && (!dpi || *dpi == *model),
          "Xft.dpi is the database's last plausible value for it");
  Require(XftDpiFromResources(std::string(text)) == dpi, "a second reading of the text agrees");
  const int whole = DesktopDpiFromResources(text);
  Require(whole == (dpi ? static_cast<int>(std::lround(*dpi)) : kBaseDpi),
          "the resolution is the desktop's, rounded, or the base one");
  Require(whole >= 1 && whole <= 10000, "the resolution is a plausible one");
}

}  // namespace
}  // namespace sorami::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace sorami::fuzz;
  CheckBlob(std::span(data, size));
  CheckResources(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
