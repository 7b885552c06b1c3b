// Mixer device 0 of the Windows multimedia mixer (winmm).
#pragma once

// clang-format off
#include <windows.h>
#include <mmsystem.h>
// clang-format on

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "mixer/mixer_driver.h"

namespace sorami {

// The winmm calls the driver makes, so tests can count them and make them fail.
struct WinmmApi {
  MMRESULT(WINAPI* open)(LPHMIXER, UINT, DWORD_PTR, DWORD_PTR, DWORD);
  MMRESULT(WINAPI* close)(HMIXER);
  MMRESULT(WINAPI* getLineInfo)(HMIXEROBJ, LPMIXERLINEA, DWORD);
  MMRESULT(WINAPI* getLineControls)(HMIXEROBJ, LPMIXERLINECONTROLSA, DWORD);
  MMRESULT(WINAPI* getControlDetails)(HMIXEROBJ, LPMIXERCONTROLDETAILS, DWORD);
  MMRESULT(WINAPI* setControlDetails)(HMIXEROBJ, LPMIXERCONTROLDETAILS, DWORD);
};

// The system's own functions.
const WinmmApi& SystemWinmm();

// A control as the program declares it: the system's MIXERCONTROLA plus one
// spare word. The system fills the first 148 bytes; the spare stays zero.
struct WinmmControlRecord {
  std::uint32_t cbStruct;
  std::uint32_t dwControlID;
  std::uint32_t dwControlType;
  std::uint32_t fdwControl;
  std::uint32_t cMultipleItems;
  char szShortName[16];
  char szName[64];
  std::int32_t lMinimum;
  std::int32_t lMaximum;
  std::uint32_t reserved[11];  // ten filled by the system, the last left zero
};
static_assert(sizeof(WinmmControlRecord) == 152);

// Device 0's speakers destination line, and its volume and mute controls
// found by type; values are one channel's 32 bits, read and written by id.
// The speakers line and its controls are looked up once per handle: every
// poll asks for the same two, and each lookup is a call into the mixer.
// A handle whose driver went away (MMSYSERR_NODRIVER, MMSYSERR_INVALHANDLE)
// counts as lost and is opened again at the next lookup.
class WinmmMixerDriver final : public MixerDriver {
 public:
  explicit WinmmMixerDriver(const WinmmApi& api = SystemWinmm());
  ~WinmmMixerDriver() override;
  WinmmMixerDriver(const WinmmMixerDriver&) = delete;
  WinmmMixerDriver& operator=(const WinmmMixerDriver&) = delete;

  bool Open() override;
  void Close() override;
  std::optional<VolumeRange> FindVolume() override;
  bool FindMute() override;
  bool ReadVolume(std::int32_t& value) override;
  bool WriteVolume(std::int32_t value) override;
  bool ReadMute(bool& muted) override;
  bool WriteMute(bool muted) override;
  bool DeviceLost() const override { return lost_; }

  // Opens the device again with TO's window as its callback (CALLBACK_WINDOW),
  // so the mixer posts MM_MIXM_CONTROL_CHANGE to it; the handle without one
  // stays when that open fails.
  void AnnounceTo(Announcements* to) override;
  // The mixer's message says a control changed: the next lookups read it.
  bool ReadAnnouncements() override { return true; }

  // The record the last successful lookup filled.
  const WinmmControlRecord& lastFound() const { return lastFound_; }

 private:
  // A value written that the mixer reports one unit off (see the .cpp).
  struct Echo {
    std::uint32_t controlId;
    std::int32_t reported;
    std::int32_t written;
  };
  struct CachedLine {
    bool valid = false;
    std::uint32_t componentType = 0;
    std::uint32_t lineId = 0;
  };
  struct CachedControl {
    bool valid = false;
    std::uint32_t lineId = 0;
    std::uint32_t controlType = 0;  // as asked for
    MIXERCONTROLA record{};
  };
  struct Device;  // the HMIXER, closed with mixerClose

  std::unique_ptr<Device> OpenHandle() const;
  // The open handle; after a loss, the device opened again (or nullptr).
  Device* Usable();
  // True on success. Any failure forgets the lookups; a lost device also the handle.
  bool Succeeded(MMRESULT result);
  bool FindLine(std::uint32_t componentType, std::uint32_t& lineId);
  bool FindControl(std::uint32_t lineId, std::uint32_t controlType, WinmmControlRecord& control);
  // The speakers line's control of the type; its record becomes lastFound().
  bool FindSpeakersControl(std::uint32_t controlType);
  bool Transfer(std::uint32_t controlId, std::int32_t& value, bool write);
  bool ReadValue(std::uint32_t controlId, std::int32_t& value);
  bool WriteValue(std::uint32_t controlId, std::int32_t value);
  void ForgetLookups();

  const WinmmApi& api_;
  std::unique_ptr<Device> device_;
  HWND window_ = nullptr;
  bool lost_ = false;
  CachedLine line_;
  std::array<CachedControl, 2> controls_;  // volume and mute
  std::size_t nextControlSlot_ = 0;
  WinmmControlRecord lastFound_{};
  // The ids the lookups found last: reads and writes go to them.
  std::optional<std::uint32_t> volumeId_, muteId_;
  std::vector<Echo> echoes_;
};

}  // namespace sorami
