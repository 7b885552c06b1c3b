// The driver seam: what the master-control routines need from a sound system.
// A driver speaks of one output device with a master volume and a master mute;
// how the system names or finds them stays inside the driver.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/announcements.h"

namespace sorami {

// Which of the desktop's defaults a driver follows: the default output (the
// speakers) or the default input (the microphone). The same widget serves both.
enum class DeviceKind { Output, Input };

// The bounds of the master volume, in the units its reads and writes use.
struct VolumeRange {
  std::int32_t min = 0;
  std::int32_t max = 0;
  bool operator==(const VolumeRange&) const = default;
};

// One output of the desktop; for an input driver, one input it can record from.
struct OutputDevice {
  std::string id;    // the system's own key for it (a sink's name, an endpoint's id)
  std::string name;  // UTF-8, as the desktop's sound settings name it
  // False while it cannot play (its connector says nothing is plugged in, as
  // an empty headphone jack or HDMI without a display): shown, not choosable.
  bool playable = true;
  bool operator==(const OutputDevice&) const = default;
};

// The desktop's outputs as the system last announced them, and the choice of
// its default output; an input driver's lists its inputs (never the monitors
// of outputs) and chooses the default input the same way. Reading them makes
// no call to the system.
class OutputChoice {
 public:
  virtual ~OutputChoice() = default;
  // In the system's order.
  virtual std::span<const OutputDevice> Outputs() const = 0;
  // The id of the present default output; empty when there is none.
  virtual std::string_view DefaultOutput() const = 0;
  // False where this program may not change the default: the list is shown,
  // and choosing is disabled.
  virtual bool CanChoose() const = 0;
  // Asks the system to make ID the desktop's default output and to move what
  // plays now to it. False when the request could not be made (the output is
  // gone); the default that results is announced like any other change.
  virtual bool MakeDefault(std::string_view id) = 0;
};

class MixerDriver {
 public:
  virtual ~MixerDriver() = default;

  // Opens the output device; false when there is none.
  virtual bool Open() = 0;
  // Closes it; safe to call when it is not open.
  virtual void Close() = 0;

  // The master volume control's range; nullopt when the device has none now.
  virtual std::optional<VolumeRange> FindVolume() = 0;
  // True when the device has a master mute control now.
  virtual bool FindMute() = 0;

  // The master volume in the range FindVolume gave. On failure `value` is
  // left as it was.
  virtual bool ReadVolume(std::int32_t& value) = 0;
  virtual bool WriteVolume(std::int32_t value) = 0;
  // On failure `muted` is left as it was.
  virtual bool ReadMute(bool& muted) = 0;
  virtual bool WriteMute(bool muted) = 0;

  // True when the volume FindVolume found can be set, too (an endpoint may
  // report a level and refuse every write). Finding out leaves what is heard
  // as it is; most drivers know without asking.
  virtual bool TakesVolumeWrites() { return true; }

  // True while the device or sound server behind the open handle cannot be
  // reached (it restarts, or the output device went away): a lookup that
  // fails then means "not now", not "not there".
  virtual bool DeviceLost() const { return false; }

  // Why the last Open or lookup failed, as one plain English clause for the
  // line a failed start writes ("ALSA's default device has no mixer: ...");
  // empty where the platform writes no such line.
  virtual std::string DescribeFailure() const { return {}; }

  // The output's name as the desktop's sound settings show it (UTF-8), for
  // the hover tip; empty when the system gives none. No blocking call.
  virtual std::string OutputName() const { return {}; }

  // Outside changes (another program, the system's own slider, a new default
  // output): from now on the driver tells TO of each one it hears of, and
  // the widget polls; nullptr: nobody is told, and the driver's lookups look
  // for changes themselves. A driver that hears of none ignores it.
  virtual void AnnounceTo(Announcements* to) { static_cast<void>(to); }
  // At each poll tick, before the lookups: asks the system again for what it
  // may leave unannounced. No blocking call; most drivers need nothing.
  virtual void Refresh() {}
  // On the widget's thread, after an announcement, and in the start's wait:
  // takes in what the system has announced, without blocking. True when the
  // volume, the mute or the device may have changed, so the widget polls.
  virtual bool ReadAnnouncements() { return false; }

  // The desktop's outputs; nullptr where the driver knows of only its own device.
  virtual OutputChoice* outputChoice() { return nullptr; }

  // An input driver: true where the system tells which programs record from
  // the device (ALSA cannot), so the widget can show whether it is on air.
  virtual bool KnowsRecordings() const { return false; }
  // True while a program records from the device, as last announced. A level
  // meter's peak detection is no recording. No call to the system; a change
  // makes ReadAnnouncements return true.
  virtual bool Recording() const { return false; }
  // The programs recording now, by the names the system gives them (UTF-8),
  // in the system's order, for the hover tip. No call to the system.
  virtual std::vector<std::string> RecordingPrograms() const { return {}; }
};

}  // namespace sorami
