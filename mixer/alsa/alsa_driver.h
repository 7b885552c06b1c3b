// The mixer seam over ALSA's simple mixer: the "Master" playback element of
// the "default" device is the speakers line; for an input, its "Capture"
// element (or its first with a capture volume) is the recording level, and
// that element's capture switch off is the mute. ALSA tells nothing of who
// records.
#pragma once

#include <poll.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "mixer/mixer_driver.h"
#include "mixer/reconnect_policy.h"
#include "platform/linux/announcements.h"
#include "platform/linux/program_wait.h"
#include "platform/linux/wait_set.h"

// alsa-lib's own opaque types, so that users of the driver need no ALSA headers.
struct _snd_mixer;
struct _snd_mixer_elem;

namespace sorami {

struct AlsaElementCalls;

class AlsaMixerDriver final : public MixerDriver, private Waiter {
 public:
  // Its descriptors are kept in WAITS; KIND: the playback or the capture side.
  explicit AlsaMixerDriver(std::string device = "default", WaitSet& waits = ProgramWait(),
                           DeviceKind kind = DeviceKind::Output);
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
  // While the handle is wanted but there is none that shows the element.
  bool DeviceLost() const override { return reconnect_.Waiting(); }
  std::string DescribeFailure() const override;
  // Once someone hears of changes, the program's wait wakes the driver to
  // read what its descriptors announce: lookups then check them no more
  // themselves.
  void AnnounceTo(Announcements* to) override { announcements_ = to; }
  // Reads what the descriptors announced; drops a handle found broken.
  bool ReadAnnouncements() override;

  // The descriptors that turn readable when the sound server announces a
  // change; empty while there is no handle.
  std::span<const pollfd> descriptors() const { return waits_->DescriptorsOf(*this); }

  // How often the handle was opened anew after the sound server went away.
  int reopens() const { return reopens_; }

 private:
  using Clock = ReconnectPolicy::Clock;
  // Keeps ALSA's own complaints off standard error while any driver lives:
  // the program's one place that sets ALSA's error handler.
  class QuietErrors {
   public:
    QuietErrors();
    ~QuietErrors();
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;
  };
  struct MixerCloser {
    void operator()(_snd_mixer* mixer) const;
  };
  using MixerPtr = std::unique_ptr<_snd_mixer, MixerCloser>;

  // Nullptr on failure, with ALSA's reason in openError_.
  MixerPtr OpenMixer();
  bool UseHandle(MixerPtr mixer);
  void Drop();
  bool HandleEvents();
  void Wake(WaitSet::Clock::time_point now) override;
  // The handle turned out dead: drop it and wait for the server's return.
  void Broken();
  // A handle is wanted but there is none: open one if the policy says so.
  void Reconnect();
  // After a write: what was read is stale, and a refusal means a broken handle.
  bool Written(int result);
  _snd_mixer_elem* Element();
  _snd_mixer_elem* FindElement(_snd_mixer* mixer) const;

  QuietErrors quiet_;
  const AlsaElementCalls* calls_;
  std::string device_;
  int openError_ = 0;  // the last failed open's error, 0 after one that worked
  MixerPtr mixer_;
  _snd_mixer_elem* element_ = nullptr;  // found once per handle
  // The element's channels of its direction, found once per handle.
  static constexpr std::size_t kMaxChannels = 32;
  std::array<int, kMaxChannels> channels_{};
  int channelCount_ = 0;
  bool hasVolume_ = false;
  bool hasSwitch_ = false;
  // The values last read; the element changes only by events, writes and reopening.
  struct LastRead {
    std::optional<std::int32_t> volume;
    std::optional<bool> mute;
  } read_;
  // The handle's descriptors, fetched once per handle.
  WaitSet* waits_;
  Announcements* announcements_ = nullptr;
  ReconnectPolicy reconnect_;
  int reopens_ = 0;
  Clock::time_point lastCheck_{};
};

}  // namespace sorami
