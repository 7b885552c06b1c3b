// The Linux widget's mixer, chosen once at the start: the sound server's
// default sink where a server answers, else ALSA's simple mixer.
#pragma once

#include <memory>
#include <string>

#include "mixer/alsa_driver.h"
#include "mixer/mixer_driver.h"
#include "mixer/pulse_driver.h"

namespace sorami {

struct LinuxMixerChoice {
  std::unique_ptr<MixerDriver> driver;
  PulseMixerDriver* pulse = nullptr;  // whichever of the two DRIVER is
  AlsaMixerDriver* alsa = nullptr;
  // What was tried before ALSA, for the one line that a failed start writes.
  std::string serverProblem;
};

// Where the session is meant to have a sound server, waits up to 10 s for it
// to answer; ALSA otherwise, with its own complaints kept off stderr.
LinuxMixerChoice ChooseLinuxMixer();

// The plain English line for a start that ended in its fatal box, naming
// what was tried and why it failed.
std::string StartFailureLine(const LinuxMixerChoice& choice, bool deviceOpened);

}  // namespace sorami
