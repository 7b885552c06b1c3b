// Mixer device 0 of the Windows multimedia mixer (winmm).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "mixer/mixer_driver.h"

namespace sorami {

class WinmmMixerDriver final : public MixerDriver {
 public:
  WinmmMixerDriver();
  ~WinmmMixerDriver() override;
  WinmmMixerDriver(const WinmmMixerDriver&) = delete;
  WinmmMixerDriver& operator=(const WinmmMixerDriver&) = delete;

  bool OpenDevice0() override;
  void Close() override;
  bool FindLine(std::uint32_t componentType, std::uint32_t& lineId) override;
  bool FindControl(std::uint32_t lineId, std::uint32_t controlType, MixerControl& control) override;
  bool ReadValue(std::uint32_t controlId, std::int32_t& value) override;
  bool WriteValue(std::uint32_t controlId, std::int32_t value) override;

 private:
  // A value written that the mixer reports one unit off (see the .cpp).
  struct Echo {
    std::uint32_t controlId;
    std::int32_t reported;
    std::int32_t written;
  };
  struct Device;  // the HMIXER, closed with mixerClose
  std::unique_ptr<Device> device_;
  std::vector<Echo> echoes_;
};

}  // namespace sorami
