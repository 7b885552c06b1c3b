#include "settings/settings_file.h"

#include <array>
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

std::string SettingsPathBeside(std::string_view executablePath, std::string_view nameSuffix) {
  // The directory keeps the separator that ends it, so a drive root ("C:\")
  // gets no second one and a slash-separated path stays slash-separated.
  const std::size_t nameStart = FileNameStart(executablePath);
  std::string path(executablePath.substr(0, nameStart));
  path += WithoutExtension(executablePath.substr(nameStart));
  path += nameSuffix;
  path += ".ini";
  return path;
}

std::string SettingsPathInConfigDir(std::string_view executablePath, const char* xdgConfigHome,
                                    const char* home, std::string_view nameSuffix) {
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
  dir += nameSuffix;
  dir += ".ini";
  return dir;
}

}  // namespace sorami
