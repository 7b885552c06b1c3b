#include "mixer/master_mixer.h"

#include <cstring>
#include <utility>

namespace sorami {

MixerHandle::MixerHandle(std::unique_ptr<MixerDriver> driver) : driver_(std::move(driver)) {}

MixerHandle::~MixerHandle() { Close(); }

bool MixerHandle::Open() {
  open_ = driver_->OpenDevice0();
  return open_;
}

void MixerHandle::Close() {
  if (open_) driver_->Close();
  open_ = false;
}

namespace {

bool FindMasterControl(MixerHandle& mixer, MixerControl& control, std::uint32_t componentType,
                       std::uint32_t controlType) {
  if (!mixer.IsOpen()) return false;
  std::uint32_t lineId = 0;
  if (!mixer.driver().FindLine(componentType, lineId)) return false;
  MixerControl buffer{};  // zero-filled transfer buffer, released with this frame
  control.cbStruct = sizeof(MixerControl);
  if (!mixer.driver().FindControl(lineId, controlType, buffer)) return false;
  std::memcpy(&control, &buffer, sizeof control);
  return true;
}

}  // namespace

bool FindMasterVolume(MixerHandle& mixer, MixerControl& control, std::uint32_t componentType) {
  return FindMasterControl(mixer, control, componentType, kControlTypeVolume);
}

bool FindMasterMute(MixerHandle& mixer, MixerControl& control, std::uint32_t componentType) {
  return FindMasterControl(mixer, control, componentType, kControlTypeMute);
}

bool ReadControlValue(MixerHandle& mixer, const MixerControl& control, std::int32_t& value) {
  if (!mixer.IsOpen()) return false;
  std::int32_t read = 0;
  if (!mixer.driver().ReadValue(control.dwControlID, read)) return false;
  value = read;
  return true;
}

bool WriteControlValue(MixerHandle& mixer, const MixerControl& control, std::int32_t value) {
  if (!mixer.IsOpen()) return false;
  return mixer.driver().WriteValue(control.dwControlID, value);
}

}  // namespace sorami
