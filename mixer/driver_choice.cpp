#include "mixer/driver_choice.h"

#include <cstdint>
#include <utility>

#include "mixer/mixer_control.h"

namespace sorami {

namespace {

// A driver can refuse only the write (an endpoint that reports a level but will
// not take one), so reading alone proves nothing: write back what was read.
bool ProbeVolumeWrite(MixerDriver& driver) {
  std::uint32_t lineId = 0;
  if (!driver.FindLine(kComponentTypeDstSpeakers, lineId)) return false;
  MixerControl control{};
  control.cbStruct = kSystemMixerControlSize;
  if (!driver.FindControl(lineId, kControlTypeVolume, control)) return false;
  std::int32_t value = 0;
  if (!driver.ReadValue(control.dwControlID, value)) return false;
  return driver.WriteValue(control.dwControlID, value);
}

}  // namespace

std::unique_ptr<MixerDriver> ChooseMixerDriver(std::unique_ptr<MixerDriver> preferred,
                                               std::unique_ptr<MixerDriver> fallback) {
  if (!preferred) return fallback;
  if (!preferred->OpenDevice0()) return fallback;
  const bool works = ProbeVolumeWrite(*preferred);
  preferred->Close();
  return works ? std::move(preferred) : std::move(fallback);
}

}  // namespace sorami
