#include "mixer/driver_choice.h"

#include <cstdint>
#include <utility>

namespace sorami {

namespace {

enum class Probe { Works, LostForNow, Fails };

// A driver can refuse only the write (an endpoint that reports a level but will
// not take one), so reading alone proves nothing: write back what was read.
bool ProbeVolumeWrite(MixerDriver& driver) {
  if (!driver.FindVolume()) return false;
  std::int32_t value = 0;
  if (!driver.ReadVolume(value)) return false;
  return driver.WriteVolume(value);
}

Probe ProbeDriver(MixerDriver& driver) {
  if (!driver.Open()) return Probe::Fails;
  Probe result = Probe::Works;
  if (!ProbeVolumeWrite(driver)) result = driver.DeviceLost() ? Probe::LostForNow : Probe::Fails;
  driver.Close();
  return result;
}

}  // namespace

std::unique_ptr<MixerDriver> ChooseMixerDriver(const std::vector<MixerDriverFactory>& candidates) {
  std::unique_ptr<MixerDriver> last;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    std::unique_ptr<MixerDriver> driver = candidates[i] ? candidates[i]() : nullptr;
    if (!driver) continue;
    if (i + 1 == candidates.size()) return driver;
    if (ProbeDriver(*driver) != Probe::Fails) return driver;
    last = std::move(driver);
  }
  // The last candidate could not be made: the last one probed, for the start's message.
  return last;
}

}  // namespace sorami
