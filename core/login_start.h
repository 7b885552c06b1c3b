// The system's own list of programs that start when the user logs in, as it
// concerns this executable. The system holds the truth: the menu's check mark
// is read from here each time the menu opens, never from the settings file.
#pragma once

namespace sorami {

class LoginStart {
 public:
  virtual ~LoginStart() = default;
  // True when the system starts this very executable at login; an entry for
  // another copy of the program is not this one.
  virtual bool Enabled() = 0;
  // From now on the system starts this executable at login (in place of any
  // entry for another copy), or no longer. False when the system's list could
  // not be changed; it is then as it was.
  virtual bool SetEnabled(bool enabled) = 0;
};

}  // namespace sorami
