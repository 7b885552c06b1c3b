#include "settings/settings_file.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <span>

namespace sorami {
namespace {

// Blanks are spaces and tabs: the profile functions already strip both around
// a plain value, so a quoted value reads the same as an unquoted one.
constexpr bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

constexpr bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The file name part of a path; either slash ends a directory.
std::size_t FileNameStart(std::string_view path) {
  const std::size_t sep = path.find_last_of("\\/");
  return sep == std::string_view::npos ? 0 : sep + 1;
}

std::string_view WithoutExtension(std::string_view fileName) {
  const std::size_t dot = fileName.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? fileName : fileName.substr(0, dot);
}

}  // namespace

std::string SettingsFile::ReadSetting(std::string_view section, std::string_view key) {
  std::array<char, 512> buffer;
  buffer.fill(' ');
  store_.GetString(section, key, std::span<char>(buffer.data(), 511));
  const std::string_view whole(buffer.data(), buffer.size());
  const std::size_t nul = whole.find('\0');
  if (nul == std::string_view::npos) return {};
  return std::string(TrimBlanks(whole.substr(0, nul)));
}

void SettingsFile::WriteSetting(std::string_view section, std::string_view key,
                                std::string_view value) {
  // A failed write keeps the older value for the next start; nothing to report.
  static_cast<void>(store_.WriteString(section, key, value));
}

std::string SettingsPathBeside(std::string_view executablePath) {
  // The directory keeps the separator that ends it, so a drive root ("C:\")
  // gets no second one and a slash-separated path stays slash-separated.
  const std::size_t nameStart = FileNameStart(executablePath);
  std::string path(executablePath.substr(0, nameStart));
  path += WithoutExtension(executablePath.substr(nameStart));
  path += ".ini";
  return path;
}

std::string SettingsPathInConfigDir(std::string_view executablePath, const char* xdgConfigHome,
                                    const char* home) {
  std::string dir;
  // A relative $XDG_CONFIG_HOME is invalid by the base-directory rules and is ignored.
  if (xdgConfigHome != nullptr && xdgConfigHome[0] == '/') {
    dir = xdgConfigHome;
  } else if (home != nullptr && home[0] != '\0') {
    dir = home;
    if (dir.back() != '/') dir += '/';
    dir += ".config";
  } else {
    return {};  // Nowhere to keep it: reads stay empty and writes fail.
  }
  if (dir.back() != '/') dir += '/';
  const std::size_t nameStart = executablePath.find_last_of('/');
  const std::string_view name =
      nameStart == std::string_view::npos ? executablePath : executablePath.substr(nameStart + 1);
  dir += WithoutExtension(name);
  dir += ".ini";
  return dir;
}

double LeadingNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const std::size_t mantissaStart = i;
  std::size_t intDigits = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) ++intDigits;
  std::size_t fracDigits = 0;
  if (i < text.size() && text[i] == '.') {
    std::size_t j = i + 1;
    for (; j < text.size() && IsDigit(text[j]); ++j) ++fracDigits;
    if (intDigits + fracDigits > 0) i = j;
  }
  if (intDigits + fracDigits == 0) return 0.0;
  const std::size_t mantissaEnd = i;
  long long exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    bool expNegative = false;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) expNegative = text[j++] == '-';
    if (j < text.size() && IsDigit(text[j])) {
      for (; j < text.size() && IsDigit(text[j]); ++j) {
        if (exponent < 100000) exponent = exponent * 10 + (text[j] - '0');
      }
      if (expNegative) exponent = -exponent;
      i = j;
    }
  }
  // from_chars takes no '+' sign; give it the number from its digits on.
  const std::string_view number = text.substr(mantissaStart, i - mantissaStart);
  double value = 0.0;
  const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  static_cast<void>(ptr);
  if (ec == std::errc::result_out_of_range) {
    // Too large gives infinity, too small zero: find the power of ten of the
    // first significant digit to tell which.
    const std::string_view mantissa = text.substr(mantissaStart, mantissaEnd - mantissaStart);
    long long magnitude = exponent;
    std::size_t k = 0;
    while (k < mantissa.size() && (mantissa[k] == '0' || mantissa[k] == '.')) ++k;
    if (k == mantissa.size()) {
      value = 0.0;
    } else {
      const std::size_t point = mantissa.find('.');
      const long long pointAt =
          static_cast<long long>(point == std::string_view::npos ? mantissa.size() : point);
      magnitude += k < static_cast<std::size_t>(pointAt) ? pointAt - static_cast<long long>(k)
                                                         : pointAt - static_cast<long long>(k) + 1;
      value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
  } else if (ec != std::errc()) {
    value = 0.0;
  }
  return negative ? -value : value;
}

std::string NumberText(float value) {
  // The file holds plain decimal numbers only: non-finite values and -0 are
  // written as 0, which is also what reading their text would give.
  if (!std::isfinite(value) || value == 0.0f) return "0";
  std::array<char, 64> text;
  const auto [end, ec] = std::to_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc()) return "0";
  return std::string(text.data(), end);
}

}  // namespace sorami
