// The mixer seam over ALSA's simple mixer: the "Master" playback element of
// the "default" device is the speakers line.
#pragma once

#include <poll.h>

#include <cstdint>
#include <memory>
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

  // How often the handle was opened anew after the sound server went away.
  int reopens() const { return reopens_; }

 private:
  struct MixerCloser {
    void operator()(_snd_mixer* mixer) const;
  };
  using MixerPtr = std::unique_ptr<_snd_mixer, MixerCloser>;

  MixerPtr OpenMixer() const;
  bool TakeInEvents();
  _snd_mixer_elem* Master();

  std::string device_;
  MixerPtr mixer_;
  bool wanted_ = false;  // between OpenDevice0 and Close
  int reopens_ = 0;
  std::vector<pollfd> pollFds_;
};

}  // namespace sorami
