// Test doubles for the core's seams: they record what the core asked for.
#pragma once

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/login_start.h"
#include "core/ports.h"
#include "settings/profile_store.h"

namespace sorami::testing {

// Holds no callback, so a started timer never ticks by itself. Each Start is counted, even when
// already running, and Stop leaves the count alone.
class FakeTimer final : public PollTimer {
 public:
  void Start() override {
    running = true;
    ++starts;
  }
  void Stop() override { running = false; }
  bool running = false;
  int starts = 0;
};

class RecordingFatal final : public FatalReporter {
 public:
  void Fatal(std::string_view message) override {
    messages.emplace_back(message);
    // The message is recorded first, so the hook already finds it in messages, and Fatal returns
    // to its caller only after the hook has finished.
    if (whileShown) whileShown();
  }
  std::vector<std::string> messages;
  // What the box's message loop runs before the box is answered.
  std::function<void()> whileShown;
};

// Section and key names are stored as written; the core always spells them the same.
class MemoryProfileStore final : public ProfileStore {
 public:
  // Copies at most one character less than the buffer holds, to leave room for the terminator, and
  // returns the length without it. A value of "12345" read into 4 bytes gives "123" and returns 3.
  // An empty buffer must leave early, since size() - 1 would wrap around.
  std::size_t GetString(std::string_view section, std::string_view key,
                        std::span<char> buffer) override {
    if (buffer.empty()) return 0;
    const auto found = values.find({std::string(section), std::string(key)});
    // A missing key reads the same as one stored empty: both return 0. Value tells them apart.
    const std::string value = found == values.end() ? std::string() : found->second;
    const std::size_t n = std::min(value.size(), buffer.size() - 1);
    std::memcpy(buffer.data(), value.data(), n);
    buffer[n] = '\0';
    return n;
  }
  bool WriteString(std::string_view section, std::string_view key,
                   std::string_view value) override {
    // The log keeps repeated writes but not their section, while the map holds just the latest
    // value for each section and key.
    writes.emplace_back(std::string(key), std::string(value));
    values[{std::string(section), std::string(key)}] = std::string(value);
    return true;
  }
  // Looks only in the "Data" section; a key written under another section gives nullopt here,
  // though it still appears in writes.
  std::optional<std::string> Value(const std::string& key) const {
    const auto found = values.find({"Data", key});
    if (found == values.end()) return std::nullopt;
    return found->second;
  }

  std::map<std::pair<std::string, std::string>, std::string> values;
  std::vector<std::pair<std::string, std::string>> writes;  // in order
};

class FakeDesktop final : public DesktopPort {
 public:
  double TwipsPerPixelX() const override { return twipsPerPixel; }
  double TwipsPerPixelY() const override { return twipsPerPixel; }
  int ScreenWidthPixels() const override { return screenWidth; }
  int WorkAreaHeightPixels() const override { return workAreaHeight; }
  int WindowSizePixels() const override { return windowSize; }
  PixelPoint WindowPosition() const override { return position; }
  void PlaceWindow(PixelPoint topLeft) override {
    position = topLeft;
    events.push_back("place");
    if (onPlace) onPlace();
  }
  void ShowAboveOthers() override { events.push_back("show"); }
  void MoveWithPointer() override {
    events.push_back("drag");
    if (onDrag) onDrag();
  }
  void TakeFocus() override { events.push_back("foreground"); }
  std::string_view KeepSystemVolumeCaption() const override { return keepSystemVolumeCaption; }
  std::optional<MenuCommand> PopupMenu(const OptionMenu& menu) override {
    events.push_back("popup");
    shownOutputs.assign(menu.OutputRows().begin(), menu.OutputRows().end());
    std::optional<MenuCommand> picked = nextPick;
    nextPick.reset();
    if (onPopup) onPopup(menu);
    return picked;
  }
  std::optional<MenuCommand> PopupMenuAtWidget(const OptionMenu& menu) override {
    events.push_back("popup-at-widget");
    shownOutputs.assign(menu.OutputRows().begin(), menu.OutputRows().end());
    std::optional<MenuCommand> picked = nextPick;
    nextPick.reset();
    if (onPopup) onPopup(menu);
    return picked;
  }
  void ShowAboutBoxModal() override { events.push_back("about"); }
  void CloseAboutBox() override { events.push_back("close-about"); }
  void EndProcess() override {
    events.push_back("end");
    ++ends;
  }

  std::string keepSystemVolumeCaption = "起動時のシステムの設定を有効";
  double twipsPerPixel = 15;
  int screenWidth = 1024;
  int workAreaHeight = 768;
  int windowSize = 32;
  PixelPoint position;
  std::optional<MenuCommand> nextPick;
  std::vector<OutputRow> shownOutputs;  // the outputs submenu as the last popup showed it
  std::function<void()> onDrag;
  std::function<void()> onPlace;
  // Sees the menu as it pops up: its check marks.
  std::function<void(const OptionMenu&)> onPopup;
  std::vector<std::string> events;
  int ends = 0;
};

// The system's list of programs started at login, as a test sets it.
class FakeLoginStart final : public LoginStart {
 public:
  bool Enabled() override { return enabled; }
  bool SetEnabled(bool on) override {
    changes.push_back(on);
    if (refuse) return false;
    enabled = on;
    return true;
  }
  bool enabled = false;
  bool refuse = false;  // the list cannot be written
  std::vector<bool> changes;
};

// The microphone's widget as a test sets it: whether it runs, and what was asked.
class FakeMicrophoneWidget final : public MicrophoneWidget {
 public:
  bool Running() override { return running; }
  bool Open(PixelPoint beside) override {
    opens.push_back(beside);
    running = !refuse;
    return !refuse;
  }
  void Close() override {
    ++closes;
    running = false;
  }
  bool running = false;
  bool refuse = false;  // it cannot be started
  std::vector<PixelPoint> opens;
  int closes = 0;
};

}  // namespace sorami::testing
