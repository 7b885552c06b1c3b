// The mixer seam over ALSA's simple mixer: the "Master" playback element of
// the "default" device is the speakers line.
#pragma once

#include <poll.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "mixer/mixer_driver.h"
#include "mixer/reconnect_policy.h"

// alsa-lib's own opaque types, so that users of the driver need no ALSA headers.
struct _snd_mixer;
struct _snd_mixer_elem;

namespace sorami {

class AlsaMixerDriver final : public MixerDriver, public DescriptorAnnouncements {
 public:
  explicit AlsaMixerDriver(std::string device = "default");
  ~AlsaMixerDriver() override;
  AlsaMixerDriver(const AlsaMixerDriver&) = delete;
  AlsaMixerDriver& operator=(const AlsaMixerDriver&) = delete;

  bool Open() override;
  void Close() override;
  // The element's range is presented as 0 to 65535 (volume_scale.h).
  std::optional<VolumeRange> FindVolume() override;
  bool FindMute() override;
  bool ReadVolume(std::int32_t& value) override;
  bool WriteVolume(std::int32_t value) override;
  bool ReadMute(bool& muted) override;
  bool WriteMute(bool muted) override;
  // While the handle is wanted but there is none that shows the Master element.
  bool DeviceLost() const override { return reconnect_.Waiting(); }
  DescriptorAnnouncements* descriptorAnnouncements() override { return this; }

  // The descriptors that turn readable when the sound server announces a
  // change; empty while there is no handle.
  std::span<const AnnouncementDescriptor> Descriptors() const override { return descriptors_; }
  // Counts every handle opened or dropped, so a watcher knows to re-register.
  unsigned Generation() const override { return generation_; }
  // Takes in what the descriptors announced; drops a handle found broken.
  bool TakeIn() override;
  // The caller watches the descriptors in its loop and takes in what they
  // announce: lookups then check them no more themselves.
  void SetWatched(bool watched) override { watched_ = watched; }

  // How often the handle was opened anew after the sound server went away.
  int reopens() const { return reopens_; }

 private:
  using Clock = ReconnectPolicy::Clock;
  struct MixerCloser {
    void operator()(_snd_mixer* mixer) const;
  };
  using MixerPtr = std::unique_ptr<_snd_mixer, MixerCloser>;

  MixerPtr OpenMixer() const;
  bool UseHandle(MixerPtr mixer);
  void Drop();
  bool TakeInEvents();
  // The handle turned out dead: drop it and wait for the server's return.
  void Broken();
  // A handle is wanted but there is none: open one if the policy says so.
  void Reconnect();
  // After a write: what was read is stale, and a refusal means a broken handle.
  bool Written(int result);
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
  std::vector<AnnouncementDescriptor> descriptors_;  // the same, as the watcher sees them
  // The values last read; the element changes only by events, writes and reopening.
  struct LastRead {
    std::optional<std::int32_t> volume;
    std::optional<bool> mute;
  } read_;
  bool watched_ = false;
  ReconnectPolicy reconnect_;
  int reopens_ = 0;
  unsigned generation_ = 0;
  Clock::time_point lastCheck_{};
};

}  // namespace sorami
