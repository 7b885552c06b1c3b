#include "shell/win32/login_start.h"

#include <windows.h>

#include "core/widget_kind.h"
#include "shell/win32/launch.h"

namespace sorami::win32 {

namespace {

constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
// The Startup switch of Task Manager and of Settings leaves the Run value
// alone and writes a mark of the same name here instead: a REG_BINARY whose
// first byte has its lowest bit set while the user turned the entry off
// (0x03, 0x07; with the time it was turned off after the first four bytes),
// clear while it is on (0x02, 0x06). Without a mark the entry runs.
constexpr wchar_t kApprovedKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
constexpr BYTE kTurnedOff = 0x01;
constexpr DWORD kLongestMark = 64;
constexpr DWORD kMarkSize = 12;
// Each widget its own value and mark, so that neither ever touches the other's.
constexpr wchar_t kOutputValueName[] = L"Sorami";
constexpr wchar_t kMicrophoneValueName[] = L"Sorami Microphone";
// Windows' longest path, its quotes, and a blank and the microphone's option.
constexpr DWORD kLongestCommand = 32767 + 2 + 1 + kMicrophoneOption.size();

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

// The switch's mark as found. One that cannot be read as a REG_BINARY is
// taken as off, so that the check mark never promises a start.
struct Mark {
  LONG read = ERROR_FILE_NOT_FOUND;
  DWORD type = 0;
  DWORD size = sizeof(bytes);
  BYTE bytes[kLongestMark] = {};

  Mark(HKEY approved, const wchar_t* name) {
    read = RegQueryValueExW(approved, name, nullptr, &type, bytes, &size);
  }
  bool On() const {
    if (read == ERROR_FILE_NOT_FOUND) return true;
    return read == ERROR_SUCCESS && type == REG_BINARY && size > 0 && (bytes[0] & kTurnedOff) == 0;
  }
};

// Turns the user's switch on again where it is off, as the switch itself
// leaves it: its other bits kept, the time it was turned off cleared.
bool ApproveAgain(const wchar_t* name) {
  Key approved;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kApprovedKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                    approved.Put()) != ERROR_SUCCESS) {
    return true;  // no switch was ever turned: the entry runs
  }
  Mark mark(approved.get(), name);
  if (mark.On()) return true;
  BYTE on[kMarkSize] = {0x02};
  if (mark.read == ERROR_SUCCESS && mark.type == REG_BINARY && mark.size > 0) {
    on[0] = static_cast<BYTE>((mark.bytes[0] | 0x02) & ~kTurnedOff);
  }
  return RegSetValueExW(approved.get(), name, 0, REG_BINARY, on, sizeof(on)) == ERROR_SUCCESS;
}

bool Approved(const wchar_t* name) {
  Key approved;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kApprovedKey, 0, KEY_QUERY_VALUE, approved.Put()) !=
      ERROR_SUCCESS) {
    return true;
  }
  return Mark(approved.get(), name).On();
}

}  // namespace

RunKeyLoginStart::RunKeyLoginStart(DeviceKind kind)
    : valueName_(kind == DeviceKind::Input ? kMicrophoneValueName : kOutputValueName),
      command_(LaunchCommand(kind)) {}

// This executable, quoted or not, then exactly this widget's option, as the
// program reads it. File names compare as the file system does, without case
// but character by character, never by a language's rules. Any other command
// is another copy's, the other widget's, or someone else's. VALUE ends in
// zeros well past the command's length.
bool RunKeyLoginStart::Ours(const wchar_t* value) const {
  const std::size_t closing = command_.find(L'"', 1);
  const int path = static_cast<int>(closing - 1);
  const bool quoted = value[0] == L'"';
  const wchar_t* at = value + (quoted ? 1 : 0);
  if (CompareStringOrdinal(at, path, command_.c_str() + 1, path, TRUE) != CSTR_EQUAL) return false;
  at += path;
  if (quoted && *at++ != L'"') return false;
  return CompareStringOrdinal(at, -1, command_.c_str() + closing + 1, -1, FALSE) == CSTR_EQUAL;
}

bool RunKeyLoginStart::Enabled() {
  if (command_.empty()) return false;
  Key run;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_QUERY_VALUE, run.Put()) != ERROR_SUCCESS) {
    return false;
  }
  std::wstring value(kLongestCommand + 1, L'\0');
  DWORD type = 0;
  DWORD bytes = kLongestCommand * sizeof(wchar_t);  // the last one stays the end
  if (RegQueryValueExW(run.get(), valueName_, nullptr, &type, reinterpret_cast<BYTE*>(value.data()),
                       &bytes) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ)) {
    return false;
  }
  return Ours(value.c_str()) && Approved(valueName_);
}

bool RunKeyLoginStart::SetEnabled(bool enabled) {
  if (command_.empty()) return false;
  Key run;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, run.Put(),
                      nullptr) != ERROR_SUCCESS) {
    return false;
  }
  if (!enabled) {
    const LONG removed = RegDeleteValueW(run.get(), valueName_);
    return removed == ERROR_SUCCESS || removed == ERROR_FILE_NOT_FOUND;
  }
  return RegSetValueExW(
             run.get(), valueName_, 0, REG_SZ, reinterpret_cast<const BYTE*>(command_.c_str()),
             static_cast<DWORD>((command_.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS &&
         ApproveAgain(valueName_);
}

}  // namespace sorami::win32
