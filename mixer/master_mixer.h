// The open output device and its master volume and mute, read and written by type.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mixer/mixer_driver.h"

namespace sorami {

// Closes the device once, at Close or at the end of its life. A control is
// read or written only once a lookup has found it since the device opened.
class MasterMixer {
 public:
  explicit MasterMixer(std::unique_ptr<MixerDriver> driver);
  ~MasterMixer();
  MasterMixer(const MasterMixer&) = delete;
  MasterMixer& operator=(const MasterMixer&) = delete;

  bool Open();
  void Close();
  bool IsOpen() const { return open_; }

  // The master volume's range; nullopt when the device has none now.
  std::optional<VolumeRange> FindVolume();
  // True when the device has a master mute now.
  bool FindMute();

  // nullopt when the read failed: the caller keeps what it had.
  std::optional<std::int32_t> ReadVolume();
  bool WriteVolume(std::int32_t value);
  std::optional<bool> ReadMute();
  bool WriteMute(bool muted);

  // The device behind the open handle cannot be reached now: a lookup that
  // fails means "not now", not "not there".
  bool DeviceLost() const { return open_ && driver_->DeviceLost(); }

  // The output's name as the system shows it; empty when it gives none.
  std::string OutputName() const { return driver_->OutputName(); }

  // Outside changes are told to TO from now on (nullptr: to nobody).
  void AnnounceTo(Announcements* to) { driver_->AnnounceTo(to); }
  bool ReadAnnouncements() { return driver_->ReadAnnouncements(); }
  // The poll tick's own request: see MixerDriver::Refresh.
  void Refresh() {
    if (open_) driver_->Refresh();
  }
  // The desktop's outputs, where the driver lists them and the device is open.
  OutputChoice* outputChoice() { return open_ ? driver_->outputChoice() : nullptr; }

  // An input's recordings (see MixerDriver::Recording); none while closed.
  bool KnowsRecordings() const { return driver_->KnowsRecordings(); }
  bool Recording() const { return open_ && driver_->Recording(); }
  std::vector<std::string> RecordingPrograms() const {
    return open_ ? driver_->RecordingPrograms() : std::vector<std::string>();
  }

 private:
  std::unique_ptr<MixerDriver> driver_;
  bool open_ = false;
  bool volumeFound_ = false;
  bool muteFound_ = false;
};

}  // namespace sorami
