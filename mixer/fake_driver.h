// A scriptable mixer for tests and fault injection: what exists, ranges, failures.
#pragma once

#include <cstdint>
#include <vector>

#include "mixer/mixer_driver.h"

namespace sorami {

struct FakeMixerScript {
  bool hasDevice = true;
  bool hasSpeakersLine = true;
  bool hasVolume = true;
  bool hasMute = true;
  std::int32_t volumeMin = 0;
  std::int32_t volumeMax = 65535;
  std::int32_t volume = 0;
  std::int32_t mute = 0;
  bool failReads = false;
  bool failWrites = false;
  // The sound server is gone: lookups, reads and writes fail until it is back.
  bool deviceLost = false;
};

class FakeMixerDriver final : public MixerDriver {
 public:
  static constexpr std::uint32_t kLineId = 0xFFFF0000u;
  static constexpr std::uint32_t kVolumeId = 1;
  static constexpr std::uint32_t kMuteId = 2;

  struct Write {
    std::uint32_t controlId;
    std::int32_t value;
    bool operator==(const Write&) const = default;
  };

  // The script is shared with the test, which may change it between calls.
  explicit FakeMixerDriver(FakeMixerScript& script) : script_(script) {}

  bool OpenDevice0() override;
  void Close() override;
  bool FindLine(std::uint32_t componentType, std::uint32_t& lineId) override;
  bool FindControl(std::uint32_t lineId, std::uint32_t controlType, MixerControl& control) override;
  bool ReadValue(std::uint32_t controlId, std::int32_t& value) override;
  bool WriteValue(std::uint32_t controlId, std::int32_t value) override;
  bool DeviceLost() const override { return script_.deviceLost; }

  bool open() const { return open_; }
  int closes() const { return closes_; }
  const std::vector<Write>& writes() const { return writes_; }

 private:
  FakeMixerScript& script_;
  bool open_ = false;
  int closes_ = 0;
  std::vector<Write> writes_;
};

}  // namespace sorami
