/*
 * Switches start at login on and off through one value in the user's Run key. The constructor
 * builds the command once; Enabled compares the stored text with it, reading the registry anew at
 * each call, and SetEnabled writes or deletes it. With an empty command both return false and
 * leave the registry alone.
 */
#include "shell/win32/login_start.h"

#include <windows.h>

#include "settings/win32/module_path.h"

namespace sorami::win32 {

namespace {

constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kValueName[] = L"Sorami";
// Windows' longest path and its quotes.
constexpr DWORD kLongestCommand = 32767 + 2;

class Key {
 public:
  Key() = default;
  ~Key() {
    if (key_) RegCloseKey(key_);
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  // For a Key still empty: a handle already held would be overwritten without being closed.
  HKEY* Put() { return &key_; }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

}  // namespace

RunKeyLoginStart::RunKeyLoginStart() {
  const std::wstring path = ModulePath();
  if (path.empty()) return;
  // A path of 10 characters gives 12 quotes, and the copy overwrites those at 1 to 10, leaving one
  // at each end.
  std::wstring quoted(path.size() + 2, L'"');
  path.copy(quoted.data() + 1, path.size());
  command_ = std::move(quoted);
}

bool RunKeyLoginStart::Enabled() {
  if (command_.empty()) return false;
  Key run;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_QUERY_VALUE, run.Put()) != ERROR_SUCCESS) {
    return false;
  }
  // A registry string may be stored without its terminator, so the buffer keeps a zero beyond what
  // the query may fill. A longer value fails the query and counts as not enabled.
  std::wstring value(kLongestCommand + 1, L'\0');
  DWORD type = 0;
  DWORD bytes = kLongestCommand * sizeof(wchar_t);  // the last one stays the end
  if (RegQueryValueExW(run.get(), kValueName, nullptr, &type, reinterpret_cast<BYTE*>(value.data()),
                       &bytes) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ)) {
    return false;
  }
  // This executable, quoted or not; file names compare without case. Any
  // other command is another copy's, or someone else's.
  const wchar_t* bare = command_.c_str() + 1;
  // bare starts after the opening quote but runs on through the closing one, hence the explicit
  // length, less both quotes.
  return lstrcmpiW(value.c_str(), command_.c_str()) == 0 ||
         (CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, value.c_str(), -1, bare,
                         static_cast<int>(command_.size()) - 2) == CSTR_EQUAL);
}

bool RunKeyLoginStart::SetEnabled(bool enabled) {
  if (command_.empty()) return false;
  Key run;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, run.Put(),
                      nullptr) != ERROR_SUCCESS) {
    return false;
  }
  if (!enabled) {
    const LONG removed = RegDeleteValueW(run.get(), kValueName);
    // A value already gone is what was asked for, so it counts as success.
    return removed == ERROR_SUCCESS || removed == ERROR_FILE_NOT_FOUND;
  }
  // The size is in bytes and includes the terminator: 12 characters make 26 bytes.
  return RegSetValueExW(
             run.get(), kValueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(command_.c_str()),
             static_cast<DWORD>((command_.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

}  // namespace sorami::win32
