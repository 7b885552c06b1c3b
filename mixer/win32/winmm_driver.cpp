#include "mixer/win32/winmm_driver.h"

#include <cstddef>
#include <cstring>
#include <utility>

#include "platform/win32/announcements.h"

namespace sorami {

// The slot must be the system's record plus one spare word, field for field,
// because the system's bytes are copied into it as they are.
static_assert(sizeof(MIXERCONTROLA) == 148);
static_assert(sizeof(WinmmControlRecord) == sizeof(MIXERCONTROLA) + sizeof(std::uint32_t));
static_assert(offsetof(WinmmControlRecord, dwControlID) == offsetof(MIXERCONTROLA, dwControlID));
static_assert(offsetof(WinmmControlRecord, dwControlType) ==
              offsetof(MIXERCONTROLA, dwControlType));
static_assert(offsetof(WinmmControlRecord, szShortName) == offsetof(MIXERCONTROLA, szShortName));
static_assert(offsetof(WinmmControlRecord, szName) == offsetof(MIXERCONTROLA, szName));
static_assert(offsetof(WinmmControlRecord, lMinimum) == offsetof(MIXERCONTROLA, Bounds.lMinimum));
static_assert(offsetof(WinmmControlRecord, lMaximum) == offsetof(MIXERCONTROLA, Bounds.lMaximum));
#ifndef _WIN64
// The 32-bit sizes of the records; a 64-bit build passes its own through sizeof.
static_assert(sizeof(MIXERLINEA) == 168);
static_assert(sizeof(MIXERLINECONTROLSA) == 24);
static_assert(sizeof(MIXERCONTROLDETAILS) == 24);
#endif

const WinmmApi& SystemWinmm() {
  static const WinmmApi kSystem{mixerOpen,
                                mixerClose,
                                mixerGetLineInfoA,
                                mixerGetLineControlsA,
                                mixerGetControlDetailsA,
                                mixerSetControlDetails};
  return kSystem;
}

struct WinmmMixerDriver::Device {
  Device(HMIXER h, decltype(WinmmApi::close) closer) : handle(h), close(closer) {}
  ~Device() { close(handle); }
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;
  HMIXEROBJ object() const { return reinterpret_cast<HMIXEROBJ>(handle); }
  HMIXER handle;
  decltype(WinmmApi::close) close;
};

WinmmMixerDriver::WinmmMixerDriver(const WinmmApi& api) : api_(api) {}
WinmmMixerDriver::~WinmmMixerDriver() = default;

std::unique_ptr<WinmmMixerDriver::Device> WinmmMixerDriver::OpenHandle() const {
  HMIXER handle = nullptr;
  // Without a window this is the plain open: no callback, no flags.
  const DWORD flags = window_ ? CALLBACK_WINDOW : 0;
  if (api_.open(&handle, 0, reinterpret_cast<DWORD_PTR>(window_), 0, flags) != MMSYSERR_NOERROR) {
    return nullptr;
  }
  return std::make_unique<Device>(handle, api_.close);
}

bool WinmmMixerDriver::Open() {
  Close();
  device_ = OpenHandle();
  return device_ != nullptr;
}

void WinmmMixerDriver::Close() {
  device_.reset();
  lost_ = false;
  ForgetLookups();
  volumeId_.reset();
  muteId_.reset();
  echoes_.clear();
}

void WinmmMixerDriver::AnnounceTo(Announcements* to) {
  window_ = to ? to->window() : nullptr;
  if (!device_) return;  // a reopen after a loss takes the window
  if (std::unique_ptr<Device> announcing = OpenHandle()) {
    device_ = std::move(announcing);
    ForgetLookups();
  }
}

void WinmmMixerDriver::ForgetLookups() {
  line_ = {};
  controls_ = {};
}

WinmmMixerDriver::Device* WinmmMixerDriver::Usable() {
  if (device_ || !lost_) return device_.get();
  device_ = OpenHandle();
  if (device_) {
    lost_ = false;
    echoes_.clear();  // what was written before the loss says nothing now
  }
  return device_.get();
}

bool WinmmMixerDriver::Succeeded(MMRESULT result) {
  if (result == MMSYSERR_NOERROR) return true;
  ForgetLookups();
  if (result == MMSYSERR_NODRIVER || result == MMSYSERR_INVALHANDLE) {
    device_.reset();
    lost_ = true;
  }
  return false;
}

bool WinmmMixerDriver::FindLine(std::uint32_t componentType, std::uint32_t& lineId) {
  Device* device = Usable();
  if (!device) return false;
  if (line_.valid && line_.componentType == componentType) {
    lineId = line_.lineId;
    return true;
  }
  MIXERLINEA line{};
  line.cbStruct = sizeof line;
  line.dwComponentType = componentType;
  if (!Succeeded(api_.getLineInfo(device->object(), &line, MIXER_GETLINEINFOF_COMPONENTTYPE))) {
    return false;
  }
  line_ = {true, componentType, line.dwLineID};
  lineId = line.dwLineID;
  return true;
}

bool WinmmMixerDriver::FindControl(std::uint32_t lineId, std::uint32_t controlType,
                                   WinmmControlRecord& control) {
  Device* device = Usable();
  if (!device) return false;
  for (const CachedControl& cached : controls_) {
    if (cached.valid && cached.lineId == lineId && cached.controlType == controlType) {
      std::memcpy(&control, &cached.record, sizeof cached.record);
      return true;
    }
  }
  // The system's size, not the record's 152: a mixer answers 152 with MMSYSERR_INVALPARAM.
  MIXERCONTROLA buffer{};
  buffer.cbStruct = sizeof buffer;
  MIXERLINECONTROLSA controls{};
  controls.cbStruct = sizeof controls;
  controls.dwLineID = lineId;
  controls.dwControlType = controlType;
  controls.cControls = 1;
  controls.cbmxctrl = sizeof buffer;
  controls.pamxctrl = &buffer;
  if (!Succeeded(
          api_.getLineControls(device->object(), &controls, MIXER_GETLINECONTROLSF_ONEBYTYPE))) {
    return false;
  }
  controls_[nextControlSlot_] = {true, lineId, controlType, buffer};
  nextControlSlot_ = (nextControlSlot_ + 1) % controls_.size();
  std::memcpy(&control, &buffer, sizeof buffer);  // the record's spare last word stays as it was
  return true;
}

bool WinmmMixerDriver::FindSpeakersControl(std::uint32_t controlType) {
  std::uint32_t lineId = 0;
  if (!FindLine(MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, lineId)) return false;
  WinmmControlRecord buffer{};  // zero-filled, as the system's transfer buffer
  lastFound_.cbStruct = sizeof(WinmmControlRecord);
  if (!FindControl(lineId, controlType, buffer)) return false;
  lastFound_ = buffer;
  (controlType == MIXERCONTROL_CONTROLTYPE_VOLUME ? volumeId_ : muteId_) = buffer.dwControlID;
  return true;
}

std::optional<VolumeRange> WinmmMixerDriver::FindVolume() {
  if (!FindSpeakersControl(MIXERCONTROL_CONTROLTYPE_VOLUME)) return std::nullopt;
  return VolumeRange{lastFound_.lMinimum, lastFound_.lMaximum};
}

bool WinmmMixerDriver::FindMute() {
  return FindSpeakersControl(MIXERCONTROL_CONTROLTYPE_MUTE);
}

bool WinmmMixerDriver::ReadVolume(std::int32_t& value) {
  return volumeId_ && ReadValue(*volumeId_, value);
}

bool WinmmMixerDriver::WriteVolume(std::int32_t value) {
  return volumeId_ && WriteValue(*volumeId_, value);
}

bool WinmmMixerDriver::ReadMute(bool& muted) {
  std::int32_t value = 0;
  if (!muteId_ || !ReadValue(*muteId_, value)) return false;
  muted = value != 0;
  return true;
}

bool WinmmMixerDriver::WriteMute(bool muted) {
  return muteId_ && WriteValue(*muteId_, muted ? 1 : 0);
}

bool WinmmMixerDriver::Transfer(std::uint32_t controlId, std::int32_t& value, bool write) {
  Device* device = Usable();
  if (!device) return false;
  MIXERCONTROLDETAILS_UNSIGNED buffer{};  // one channel's 4 bytes, zeroed
  if (write) buffer.dwValue = static_cast<DWORD>(value);
  MIXERCONTROLDETAILS details{};
  details.cbStruct = sizeof details;
  details.dwControlID = controlId;
  details.cChannels = 1;
  details.cMultipleItems = 0;
  details.cbDetails = sizeof buffer;
  details.paDetails = &buffer;
  if (write) {
    return Succeeded(
        api_.setControlDetails(device->object(), &details, MIXER_SETCONTROLDETAILSF_VALUE));
  }
  if (!Succeeded(
          api_.getControlDetails(device->object(), &details, MIXER_GETCONTROLDETAILSF_VALUE))) {
    return false;
  }
  value = static_cast<std::int32_t>(buffer.dwValue);
  return true;
}

// Some mixers keep the volume as a float and truncate it on the way back: Wine's
// answers 22932 (level 7) with 22931, and the next poll would show level 6. So a
// write that reads back one unit off is remembered, and while the mixer still
// reports exactly that, the written value is reported; any other change (another
// program, the system's slider) comes through as the mixer reports it.
bool WinmmMixerDriver::ReadValue(std::uint32_t controlId, std::int32_t& value) {
  std::int32_t read = 0;
  if (!Transfer(controlId, read, false)) return false;
  for (auto it = echoes_.begin(); it != echoes_.end(); ++it) {
    if (it->controlId != controlId) continue;
    if (read == it->reported) {
      read = it->written;
    } else {
      echoes_.erase(it);
    }
    break;
  }
  value = read;
  return true;
}

bool WinmmMixerDriver::WriteValue(std::uint32_t controlId, std::int32_t value) {
  if (!Transfer(controlId, value, true)) return false;
  std::erase_if(echoes_, [controlId](const Echo& e) { return e.controlId == controlId; });
  std::int32_t reported = 0;
  if (Transfer(controlId, reported, false) && (reported == value - 1 || reported == value + 1)) {
    echoes_.push_back({controlId, reported, value});
  }
  return true;
}

}  // namespace sorami
