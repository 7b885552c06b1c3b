// The mixer seam over ALSA's simple mixer: the "Master" playback element of
// the "default" device is the speakers line.
#pragma once

#include <poll.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "mixer/mixer_driver.h"

// alsa-lib's own opaque types, so that users of the driver need no ALSA headers.
struct _snd_mixer;
struct _snd_mixer_elem;

namespace sorami {

class AlsaMixerDriver final : public MixerDriver {
 public:
  static constexpr std::uint32_t kLineId = 0;
  static constexpr std::uint32_t kVolumeId = 1;
  static constexpr std::uint32_t kMuteId = 2;

  explicit AlsaMixerDriver(std::string device = "default");
  ~AlsaMixerDriver() override;
  AlsaMixerDriver(const AlsaMixerDriver&) = delete;
  AlsaMixerDriver& operator=(const AlsaMixerDriver&) = delete;

  bool OpenDevice0() override;
  void Close() override;
  bool FindLine(std::uint32_t componentType, std::uint32_t& lineId) override;
  bool FindControl(std::uint32_t lineId, std::uint32_t controlType, MixerControl& control) override;
  bool ReadValue(std::uint32_t controlId, std::int32_t& value) override;
  bool WriteValue(std::uint32_t controlId, std::int32_t value) override;
  // While the handle is wanted but there is none that shows the Master element.
  bool DeviceLost() const override { return wanted_ && master_ == nullptr; }

  // The descriptors that turn readable when the sound server announces a
  // change; empty while there is no handle. They change when `generation()` does.
  std::span<const pollfd> AnnouncementDescriptors() const { return pollFds_; }
  // Counts every handle opened or dropped, so a watcher knows to re-register.
  unsigned generation() const { return generation_; }
  // Takes in what the descriptors announced; drops a handle found broken.
  void TakeInAnnouncements();
  // The caller watches the descriptors in its loop and takes in what they
  // announce: lookups then check them no more themselves.
  void SetAnnouncementsWatched(bool watched) { watched_ = watched; }

  // How often the handle was opened anew after the sound server went away.
  int reopens() const { return reopens_; }

 private:
  using Clock = std::chrono::steady_clock;
  struct MixerCloser {
    void operator()(_snd_mixer* mixer) const;
  };
  using MixerPtr = std::unique_ptr<_snd_mixer, MixerCloser>;

  MixerPtr OpenMixer() const;
  bool Adopt(MixerPtr mixer);
  void Drop();
  bool TakeInEvents();
  // The handle turned out dead: drop it and wait for the server's return.
  void Broken();
  _snd_mixer_elem* Master();

  std::string device_;
  MixerPtr mixer_;
  _snd_mixer_elem* master_ = nullptr;  // found once per handle
  // The element's playback channels, found once per handle.
  std::array<int, 32> channels_{};
  int channelCount_ = 0;
  bool hasVolume_ = false;
  bool hasSwitch_ = false;
  std::vector<pollfd> pollFds_;  // the handle's descriptors, fetched once per handle
  // The values last read; the element changes only by events, writes and reopening.
  struct LastRead {
    std::optional<std::int32_t> volume, mute;
  } read_;
  bool watched_ = false;
  bool settling_ = false;
  bool wanted_ = false;     // between OpenDevice0 and Close
  bool returning_ = false;  // a handle was found broken and none is open since
  int reopens_ = 0;
  unsigned generation_ = 0;
  Clock::time_point lastCheck_{};
  // A handle opened after a loss may be bound to a stand-in output that the
  // returning server shows before its own; while settling it is opened anew.
  Clock::time_point settledAt_{};
  Clock::time_point openedAt_{};
};

}  // namespace sorami
