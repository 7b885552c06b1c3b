#include "mixer/win32_winmm_driver.h"

// clang-format off
#include <windows.h>
#include <mmsystem.h>
// clang-format on

#include <cstddef>
#include <cstring>
#include <vector>

#include "mixer/mixer_control.h"

namespace sorami {

// The slot must be the system's record plus one spare word, field for field,
// because the system's bytes are copied into it as they are.
static_assert(sizeof(MIXERCONTROLA) == kSystemMixerControlSize);
static_assert(sizeof(MixerControl) == kSystemMixerControlSize + sizeof(std::uint32_t));
static_assert(offsetof(MixerControl, dwControlID) == offsetof(MIXERCONTROLA, dwControlID));
static_assert(offsetof(MixerControl, dwControlType) == offsetof(MIXERCONTROLA, dwControlType));
static_assert(offsetof(MixerControl, szShortName) == offsetof(MIXERCONTROLA, szShortName));
static_assert(offsetof(MixerControl, szName) == offsetof(MIXERCONTROLA, szName));
static_assert(offsetof(MixerControl, lMinimum) == offsetof(MIXERCONTROLA, Bounds.lMinimum));
static_assert(offsetof(MixerControl, lMaximum) == offsetof(MIXERCONTROLA, Bounds.lMaximum));
#ifndef _WIN64
// The 32-bit sizes of the records; a 64-bit build passes its own through sizeof.
static_assert(sizeof(MIXERLINEA) == 168);
static_assert(sizeof(MIXERLINECONTROLSA) == 24);
static_assert(sizeof(MIXERCONTROLDETAILS) == 24);
#endif

struct WinmmMixerDriver::Device {
  explicit Device(HMIXER h) : handle(h) {}
  ~Device() { mixerClose(handle); }
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;
  HMIXEROBJ object() const { return reinterpret_cast<HMIXEROBJ>(handle); }
  HMIXER handle;
};

namespace {

bool TransferValue(HMIXEROBJ mixer, std::uint32_t controlId, std::int32_t& value, bool write) {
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
    return mixerSetControlDetails(mixer, &details, MIXER_SETCONTROLDETAILSF_VALUE) ==
           MMSYSERR_NOERROR;
  }
  if (mixerGetControlDetailsA(mixer, &details, MIXER_GETCONTROLDETAILSF_VALUE) !=
      MMSYSERR_NOERROR) {
    return false;
  }
  value = static_cast<std::int32_t>(buffer.dwValue);
  return true;
}

}  // namespace

WinmmMixerDriver::WinmmMixerDriver() = default;
WinmmMixerDriver::~WinmmMixerDriver() = default;

bool WinmmMixerDriver::OpenDevice0() {
  Close();
  HMIXER handle = nullptr;
  if (mixerOpen(&handle, 0, 0, 0, 0) != MMSYSERR_NOERROR) return false;
  device_ = std::make_unique<Device>(handle);
  return true;
}

void WinmmMixerDriver::Close() {
  device_.reset();
  echoes_.clear();
}

bool WinmmMixerDriver::FindLine(std::uint32_t componentType, std::uint32_t& lineId) {
  if (!device_) return false;
  MIXERLINEA line{};
  line.cbStruct = sizeof line;
  line.dwComponentType = componentType;
  if (mixerGetLineInfoA(device_->object(), &line, MIXER_GETLINEINFOF_COMPONENTTYPE) !=
      MMSYSERR_NOERROR) {
    return false;
  }
  lineId = line.dwLineID;
  return true;
}

bool WinmmMixerDriver::FindControl(std::uint32_t lineId, std::uint32_t controlType,
                                   MixerControl& control) {
  if (!device_) return false;
  // The system's size, not the slot's 152: a mixer answers 152 with MMSYSERR_INVALPARAM.
  MIXERCONTROLA buffer{};
  buffer.cbStruct = sizeof buffer;
  MIXERLINECONTROLSA controls{};
  controls.cbStruct = sizeof controls;
  controls.dwLineID = lineId;
  controls.dwControlType = controlType;
  controls.cControls = 1;
  controls.cbmxctrl = sizeof buffer;
  controls.pamxctrl = &buffer;
  if (mixerGetLineControlsA(device_->object(), &controls, MIXER_GETLINECONTROLSF_ONEBYTYPE) !=
      MMSYSERR_NOERROR) {
    return false;
  }
  std::memcpy(&control, &buffer, sizeof buffer);  // the slot's spare last word stays as it was
  return true;
}

// Some mixers keep the volume as a float and truncate it on the way back: Wine's
// answers 22932 (level 7) with 22931, and the next poll would show level 6. So a
// write that reads back one unit off is remembered, and while the mixer still
// reports exactly that, the written value is reported; any other change (another
// program, the system's slider) comes through as the mixer reports it.
bool WinmmMixerDriver::ReadValue(std::uint32_t controlId, std::int32_t& value) {
  std::int32_t read = 0;
  if (!device_ || !TransferValue(device_->object(), controlId, read, false)) return false;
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
  if (!device_ || !TransferValue(device_->object(), controlId, value, true)) return false;
  std::erase_if(echoes_, [controlId](const Echo& e) { return e.controlId == controlId; });
  std::int32_t reported = 0;
  if (TransferValue(device_->object(), controlId, reported, false) &&
      (reported == value - 1 || reported == value + 1)) {
    echoes_.push_back({controlId, reported, value});
  }
  return true;
}

}  // namespace sorami
