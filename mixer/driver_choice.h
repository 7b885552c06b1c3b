// Which mixer driver the widget uses: the first candidate that works here,
// and why each one before it did not.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "mixer/mixer_driver.h"

namespace sorami {

// What one candidate's factory gives: its driver, or why this system has none.
struct DriverCandidate {
  DriverCandidate() = default;
  // Implicit, so that a factory returns its driver or its reason as it is.
  template <typename Driver>
  DriverCandidate(std::unique_ptr<Driver> made) : driver(std::move(made)) {}
  DriverCandidate(std::string whyNone) : absence(std::move(whyNone)) {}

  std::unique_ptr<MixerDriver> driver;
  std::string absence;  // when driver is nullptr; may be empty
};

using MixerDriverFactory = std::function<DriverCandidate()>;

// The step at which a candidate passed over failed.
enum class CandidateStep { Made, Opened, VolumeFound, VolumeRead, VolumeWritable };

struct PassedOver {
  CandidateStep failedAt = CandidateStep::Made;
  // In the driver's words (DriverCandidate::absence, MixerDriver::DescribeFailure).
  std::string why;
  bool operator==(const PassedOver&) const = default;
};

struct DriverChoice {
  // nullptr only when no candidate could be made.
  std::unique_ptr<MixerDriver> driver;
  // Why each other candidate did not serve, in the order they were tried.
  std::vector<PassedOver> passedOver;
};

// Tries the candidates in order. Each but the last is probed once: it opens,
// finds the master volume, reads it and says whether it takes writes. The
// probe changes nothing that is heard: a driver that must try a write to
// know (Core Audio's endpoint volume) writes back exactly the level it read,
// announced as the widget's own. A candidate is taken when every step succeeds, or
// when a step fails while the driver reports its device lost (no output
// device yet: the start waits for it). Otherwise the next one is tried; the
// last is taken unprobed, for the start to report what it lacks. A probed
// driver is closed again, so the caller's MasterMixer::Open starts it from a
// clean state and stays the only owner of the open device. When the last
// candidate cannot be made, the last one probed is taken instead, its
// failure left for the start to report.
DriverChoice ChooseMixerDriver(const std::vector<MixerDriverFactory>& candidates);

}  // namespace sorami
