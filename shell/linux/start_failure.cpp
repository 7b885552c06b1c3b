#include "shell/linux/start_failure.h"

#include <alsa/asoundlib.h>

#include "mixer/pulse/pulse_driver.h"

namespace sorami {
namespace {

extern "C" void IgnoreAlsaAtStart(const char*, int, const char*, int, const char*, ...) {}

// Why ALSA's default device gives no mixer, in ALSA's words.
std::string AlsaProblem() {
  snd_mixer_t* mixer = nullptr;
  int error = snd_mixer_open(&mixer, 0);
  if (error >= 0) {
    error = snd_mixer_attach(mixer, "default");
    if (error >= 0) error = snd_mixer_selem_register(mixer, nullptr, nullptr);
    if (error >= 0) error = snd_mixer_load(mixer);
    snd_mixer_close(mixer);
  }
  return error < 0 ? snd_strerror(error) : "it has no Master volume control";
}

}  // namespace

void SilenceAlsa() {
  snd_lib_error_set_handler(IgnoreAlsaAtStart);
}

std::string StartFailureLine(bool deviceOpened) {
  std::string server = PulseStartProblem();
  if (server.empty()) server = "the sound server gave no master volume";
  const std::string alsa = deviceOpened ? "it has no Master volume control" : AlsaProblem();
  return "sorami: " + server + ", and ALSA's default device has no mixer: " + alsa;
}

}  // namespace sorami
