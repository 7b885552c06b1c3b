// The driver seam: the handful of mixer calls that the master-control routines use.
#pragma once

#include <cstdint>

#include "mixer/mixer_control.h"

namespace sorami {

class MixerDriver {
 public:
  virtual ~MixerDriver() = default;
  // Open mixer device 0 with no callback; false when there is no such device.
  virtual bool OpenDevice0() = 0;
  // Close the device; safe to call when it is not open.
  virtual void Close() = 0;
  // The destination line of the given component type; false when it is missing.
  virtual bool FindLine(std::uint32_t componentType, std::uint32_t& lineId) = 0;
  // One control of the line by type, filled in as the system fills MIXERCONTROLA
  // (bounds, id, type, names); false when the line has no such control.
  virtual bool FindControl(std::uint32_t lineId, std::uint32_t controlType,
                           MixerControl& control) = 0;
  // One channel's 32-bit value of a control, by id.
  virtual bool ReadValue(std::uint32_t controlId, std::int32_t& value) = 0;
  virtual bool WriteValue(std::uint32_t controlId, std::int32_t value) = 0;
  // True while the device or sound server behind the open handle cannot be
  // reached (it restarts, or the output device went away): a lookup that
  // fails then means "not now", not "not there".
  virtual bool DeviceLost() const { return false; }
};

}  // namespace sorami
