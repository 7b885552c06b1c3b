/*
 * Picks the mixer for the whole run and words the reason when there is none. ChooseLinuxMixer
 * tries the sound server first and falls back to ALSA, leaving in the result why the server was
 * passed over. StartFailureLine later joins that reason with ALSA's own.
 */
#include "shell/linux_mixer_choice.h"

#include <alsa/asoundlib.h>

#include <chrono>

#include "mixer/pulse_server_socket.h"

namespace sorami {
namespace {

// The failure text in ChooseLinuxMixer spells out this 10 s by hand, so change both together.
constexpr std::chrono::seconds kServerPatience{10};

extern "C" void IgnoreAlsaAtStart(const char*, int, const char*, int, const char*, ...) {}

// Why ALSA's default device gives no mixer, in ALSA's words.
std::string AlsaProblem() {
  snd_mixer_t* mixer = nullptr;
  int error = snd_mixer_open(&mixer, 0);
  // Each step runs only if the one before succeeded, so error keeps the first failure. An opened
  // mixer is closed either way.
  if (error >= 0) {
    error = snd_mixer_attach(mixer, "default");
    if (error >= 0) error = snd_mixer_selem_register(mixer, nullptr, nullptr);
    if (error >= 0) error = snd_mixer_load(mixer);
    snd_mixer_close(mixer);
  }
  return error < 0 ? snd_strerror(error) : "it has no Master volume control";
}

}  // namespace

LinuxMixerChoice ChooseLinuxMixer() {
  LinuxMixerChoice choice;
  if (SoundServerExpected()) {
    auto pulse = std::make_unique<PulseMixerDriver>();
    if (pulse->WaitForServer(kServerPatience)) {
      // Taken before the move empties the pointer; it stays valid only as long as driver owns the
      // object.
      choice.pulse = pulse.get();
      choice.driver = std::move(pulse);
      return choice;
    }
    std::string why(pulse->sink().failure());
    choice.serverProblem = "no sound server answered within 10 s (PulseAudio or PipeWire" +
                           (why.empty() ? std::string() : ": " + why) + ")";
  } else {
    choice.serverProblem = "no sound server is set up here (PulseAudio or PipeWire)";
  }
  // Set before the ALSA driver is made, so that its first messages are dropped too.
  snd_lib_error_set_handler(IgnoreAlsaAtStart);
  auto alsa = std::make_unique<AlsaMixerDriver>();
  choice.alsa = alsa.get();
  choice.driver = std::move(alsa);
  return choice;
}

std::string StartFailureLine(const LinuxMixerChoice& choice, bool deviceOpened) {
  const std::string alsa = deviceOpened ? "it has no Master volume control" : AlsaProblem();
  return "sorami: " + choice.serverProblem + ", and ALSA's default device has no mixer: " + alsa;
}

}  // namespace sorami
