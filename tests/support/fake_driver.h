// A scriptable mixer for tests and fault injection: what exists, ranges, failures.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mixer/mixer_driver.h"

namespace sorami {

struct FakeMixerScript {
  bool hasDevice = true;
  // Without the speakers line the device has neither control.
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
  // What the system calls the output.
  std::string outputName{};
  // What DescribeFailure says.
  std::string failure{};
  // Whether reading what was announced finds a change.
  bool announcementsAreNews = true;
  // An input's recordings: whether the system tells of them, and who records.
  bool knowsRecordings = false;
  std::vector<std::string> recordingPrograms{};
};

class FakeMixerDriver final : public MixerDriver {
 public:
  // Which control a recorded write went to.
  static constexpr std::uint32_t kVolumeId = 1;
  static constexpr std::uint32_t kMuteId = 2;

  struct Write {
    std::uint32_t controlId;
    std::int32_t value;
    bool operator==(const Write&) const = default;
  };

  // The script is shared with the test, which may change it between calls.
  explicit FakeMixerDriver(FakeMixerScript& script) : script_(script) {}

  bool Open() override;
  void Close() override;
  std::optional<VolumeRange> FindVolume() override;
  bool FindMute() override;
  bool ReadVolume(std::int32_t& value) override;
  bool WriteVolume(std::int32_t value) override;
  bool ReadMute(bool& muted) override;
  bool WriteMute(bool muted) override;
  // Known without a write, as a driver's own check must be.
  bool TakesVolumeWrites() override { return Reachable() && !script_.failWrites; }
  bool DeviceLost() const override { return script_.deviceLost; }
  std::string OutputName() const override { return script_.outputName; }
  std::string DescribeFailure() const override { return script_.failure; }
  OutputChoice* outputChoice() override { return outputs; }
  void Refresh() override { ++refreshes_; }
  bool KnowsRecordings() const override { return script_.knowsRecordings; }
  bool Recording() const override { return !script_.recordingPrograms.empty(); }
  std::vector<std::string> RecordingPrograms() const override { return script_.recordingPrograms; }
  bool ReadAnnouncements() override {
    ++announcementReads_;
    return script_.announcementsAreNews;
  }

  // The desktop's outputs, where a test gives some.
  OutputChoice* outputs = nullptr;

  bool open() const { return open_; }
  int closes() const { return closes_; }
  int refreshes() const { return refreshes_; }
  int announcementReads() const { return announcementReads_; }
  const std::vector<Write>& writes() const { return writes_; }

 private:
  bool Reachable() const { return open_ && !script_.deviceLost && script_.hasSpeakersLine; }
  bool Record(std::uint32_t controlId, std::int32_t value);

  FakeMixerScript& script_;
  bool open_ = false;
  int closes_ = 0;
  int refreshes_ = 0;
  int announcementReads_ = 0;
  std::vector<Write> writes_;
};

// The desktop's outputs as a test sets them; MakeDefault records each request
// and, unless refused or gone, makes the output the default at once.
class FakeOutputChoice final : public OutputChoice {
 public:
  std::span<const OutputDevice> Outputs() const override { return outputs; }
  std::string_view DefaultOutput() const override { return defaultId; }
  bool CanChoose() const override { return canChoose; }
  bool MakeDefault(std::string_view id) override {
    requests.emplace_back(id);
    if (refuse) return true;  // asked, and the system said no later
    for (const OutputDevice& output : outputs) {
      if (output.id == id) {
        defaultId = output.id;
        return true;
      }
    }
    return false;
  }

  std::vector<OutputDevice> outputs;
  std::string defaultId;
  bool canChoose = true;
  bool refuse = false;
  std::vector<std::string> requests;
};

}  // namespace sorami
