#include "mixer/driver_choice.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

namespace sorami {

namespace {

// The step that failed; nullopt when the driver serves. Nothing is written: a
// start changes the mixer only when it restores a stored level.
std::optional<CandidateStep> FailedStep(MixerDriver& driver) {
  if (!driver.FindVolume()) return CandidateStep::VolumeFound;
  std::int32_t value = 0;
  if (!driver.ReadVolume(value)) return CandidateStep::VolumeRead;
  if (!driver.TakesVolumeWrites()) return CandidateStep::VolumeWritable;
  return std::nullopt;
}

// Nullopt when the driver is taken: it serves, or its device is lost for now.
std::optional<PassedOver> Probe(MixerDriver& driver) {
  if (!driver.Open()) return PassedOver{CandidateStep::Opened, driver.DescribeFailure()};
  std::optional<PassedOver> passed;
  if (const std::optional<CandidateStep> failed = FailedStep(driver);
      failed && !driver.DeviceLost()) {
    passed = PassedOver{*failed, driver.DescribeFailure()};
  }
  driver.Close();
  return passed;
}

}  // namespace

DriverChoice ChooseMixerDriver(const std::vector<MixerDriverFactory>& candidates) {
  DriverChoice choice;
  std::unique_ptr<MixerDriver> lastProbed;
  std::size_t lastProbedEntry = 0;  // its place in passedOver
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    DriverCandidate made = candidates[i] ? candidates[i]() : DriverCandidate();
    if (!made.driver) {
      choice.passedOver.push_back({CandidateStep::Made, std::move(made.absence)});
      continue;
    }
    std::optional<PassedOver> passed;
    if (i + 1 < candidates.size()) passed = Probe(*made.driver);
    if (!passed) {
      choice.driver = std::move(made.driver);
      return choice;
    }
    lastProbedEntry = choice.passedOver.size();
    choice.passedOver.push_back(std::move(*passed));
    lastProbed = std::move(made.driver);
  }
  // The last candidate could not be made: the last one probed, for the start's message.
  if (lastProbed) {
    choice.passedOver.erase(choice.passedOver.begin() +
                            static_cast<std::ptrdiff_t>(lastProbedEntry));
  }
  choice.driver = std::move(lastProbed);
  return choice;
}

}  // namespace sorami
