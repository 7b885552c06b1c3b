// The recordings of a capture endpoint: its audio sessions that are active
// now. The system tells of a new session and of each session's changes from
// its own threads; those only count and announce, and the sessions are listed
// again on the widget's thread, so that reading the recordings asks the
// system nothing.
#pragma once

// clang-format off
#include <windows.h>
#include <mmdeviceapi.h>
// clang-format on

#include <memory>
#include <string>
#include <vector>

#include "mixer/win32/device_events.h"

namespace sorami {

class RecordingSessions {
 public:
  // LISTENER counts and announces the sessions' changes; it outlives this.
  explicit RecordingSessions(DeviceListener& listener);
  ~RecordingSessions();
  RecordingSessions(const RecordingSessions&) = delete;
  RecordingSessions& operator=(const RecordingSessions&) = delete;

  // Follows the sessions of DEVICE from now on; where the system will not
  // tell of them, there are none.
  void Follow(IMMDevice& device);
  // Lets go of the endpoint's sessions: nothing records.
  void Drop();
  // On the widget's thread: lists the sessions again when the system told of
  // a change since.
  void ReadAnnouncements();

  // The programs recording now, in the system's order, by the session's
  // display name, else its process's executable name, else "?".
  const std::vector<std::string>& programs() const { return programs_; }

 private:
  void List();

  struct State;  // the session manager and each session's notifications
  std::unique_ptr<State> state_;
  std::vector<std::string> programs_;
};

// The file name of process PID's executable ("obs64.exe"); empty when it
// cannot be asked.
std::string ProcessName(DWORD pid);

}  // namespace sorami
