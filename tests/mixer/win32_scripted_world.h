// The scripted endpoint (tests/endpoint/) loaded into a mixer test: its
// enumerator and policy configuration made straight from the DLL, its world
// written and changed through the files its own thread reads, as the
// end-to-end tests do it (tests/e2e/scripted_endpoint.py describes both).
#pragma once

// clang-format off
#include <windows.h>
#include <mmdeviceapi.h>
// clang-format on

#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "mixer/win32/policy_config.h"

namespace sorami::win32_test {

class ScriptedWorld {
 public:
  // DLL: the endpoint's path as this process sees it. The world's folder is
  // made in the temporary folder and named in the environment before the DLL
  // first looks for it.
  explicit ScriptedWorld(const std::wstring& dll) {
    wchar_t temporary[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temporary);
    directory_ =
        std::wstring(temporary) + L"sorami-scripted-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(directory_.c_str(), nullptr);
    CreateDirectoryW((directory_ + L"\\commands").c_str(), nullptr);
    SetEnvironmentVariableW(L"SORAMI_ENDPOINT_DIR", directory_.c_str());
    module_ = LoadLibraryW(dll.c_str());
    if (module_) {
      getClassObject_ = reinterpret_cast<GetClassObject>(
          reinterpret_cast<void (*)()>(GetProcAddress(module_, "DllGetClassObject")));
    }
    // The DLL's system (and the thread that takes the commands) starts with its first object.
    IMMDeviceEnumerator* first = nullptr;
    if (SUCCEEDED(MakeEnumerator(&first)) && first) first->Release();
  }
  bool loaded() const { return getClassObject_ != nullptr; }

  // The DLL's own objects, as CoCreateInstance would make them.
  HRESULT Make(REFCLSID clsid, REFIID iid, void** out) const {
    if (!getClassObject_) return REGDB_E_CLASSNOTREG;
    IClassFactory* factory = nullptr;
    HRESULT hr =
        getClassObject_(clsid, __uuidof(IClassFactory), reinterpret_cast<void**>(&factory));
    if (FAILED(hr)) return hr;
    hr = factory->CreateInstance(nullptr, iid, out);
    factory->Release();
    return hr;
  }
  HRESULT MakeEnumerator(IMMDeviceEnumerator** out) const {
    return Make(__uuidof(MMDeviceEnumerator), __uuidof(IMMDeviceEnumerator),
                reinterpret_cast<void**>(out));
  }

  // The world laid out anew (state.txt's lines, tabs between fields), read by
  // the DLL at once; nobody is told.
  void Write(std::string_view lines) {
    {
      std::ofstream file((directory_ + L"\\state.txt").c_str(), std::ios::binary | std::ios::trunc);
      file << lines;
    }
    Send("load\n");
  }
  // Command lines (tabs between fields); returns once the DLL's thread has
  // applied them and made their callbacks. False when it did not in time.
  bool Send(std::string_view lines) {
    const std::wstring name = directory_ + L"\\commands\\" + Serial() + L".cmd";
    const std::wstring temporary = name + L".tmp";
    {
      std::ofstream file(temporary.c_str(), std::ios::binary | std::ios::trunc);
      file << lines;
    }
    MoveFileExW(temporary.c_str(), name.c_str(), MOVEFILE_REPLACE_EXISTING);
    for (int wait = 0; wait < 500; ++wait) {
      if (GetFileAttributesW(name.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  // The world's lines as the DLL last saved them. The file is opened so that
  // the DLL may put a new one in its place meanwhile; a read in the moment
  // between the two finds none and tries again.
  std::vector<std::vector<std::string>> Lines() const {
    std::string text;
    for (int attempt = 0; attempt < 100 && text.empty(); ++attempt) {
      if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
      text = ReadShared(directory_ + L"\\state.txt");
    }
    std::vector<std::vector<std::string>> lines;
    std::stringstream read(text);
    std::string line;
    while (std::getline(read, line)) {
      std::vector<std::string> fields;
      std::stringstream parts(line);
      std::string field;
      while (std::getline(parts, field, '\t')) fields.push_back(field);
      if (!fields.empty()) lines.push_back(std::move(fields));
    }
    return lines;
  }
  // One of the world's counts ("session_listeners", "volume_writes", ...).
  long Count(std::string_view name) const {
    for (const auto& fields : Lines()) {
      if (fields.size() >= 3 && fields[0] == "count" && fields[1] == name) {
        return std::stol(fields[2]);
      }
    }
    return 0;
  }
  // Field N of the device line of ID ("device", ID, flow, state, muted,
  // master, ...); empty when there is none.
  std::string Device(std::string_view id, std::size_t n) const {
    for (const auto& fields : Lines()) {
      if (fields.size() >= 9 && fields[0] == "device" && fields[1] == id) return fields[n];
    }
    return {};
  }
  // The log's entries (SetDefaultEndpoint's calls), each without "log".
  std::vector<std::string> Log() const {
    std::vector<std::string> entries;
    for (const auto& fields : Lines()) {
      if (fields.empty() || fields[0] != "log") continue;
      std::string entry;
      for (std::size_t i = 1; i < fields.size(); ++i) entry += (i > 1 ? "\t" : "") + fields[i];
      entries.push_back(entry);
    }
    return entries;
  }

 private:
  static std::string ReadShared(const std::wstring& path) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0)
      text.append(buffer, got);
    CloseHandle(file);
    return text;
  }

  using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);

  std::wstring Serial() {
    wchar_t name[16] = {};
    wsprintfW(name, L"%06d", ++serial_);
    return name;
  }

  std::wstring directory_;
  HMODULE module_ = nullptr;  // never unloaded: its thread runs for the process's life
  GetClassObject getClassObject_ = nullptr;
  int serial_ = 0;
};

}  // namespace sorami::win32_test
