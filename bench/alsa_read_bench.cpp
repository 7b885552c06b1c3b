// Reads the master volume (or, given "capture", the recording level) through
// the ALSA driver again and again while nothing changes; alsa_read_bench.sh
// runs it and prints the figures.
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>

#include "mixer/alsa/alsa_driver.h"
#include "mixer/master_mixer.h"

namespace {

// A failing write(2) that strace shows, to mark where the measured reads are.
void Mark(const char* text) {
  std::size_t n = 0;
  while (text[n] != '\0') ++n;
  if (write(-1, text, n) >= 0) std::abort();
}

}  // namespace

int main(int argc, char** argv) {
  const long reads = argc > 1 ? std::atol(argv[1]) : 100000;
  const bool capture = argc > 2 && std::string_view(argv[2]) == "capture";
  sorami::MasterMixer mixer(std::make_unique<sorami::AlsaMixerDriver>(
      "default", sorami::ProgramWait(),
      capture ? sorami::DeviceKind::Input : sorami::DeviceKind::Output));
  if (!mixer.Open() || !mixer.FindVolume()) {
    std::fprintf(stderr, "no %s volume on the default ALSA device\n",
                 capture ? "capture" : "master");
    return 1;
  }
  // Take in the events that opening announces, then measure a quiet mixer.
  std::int32_t value = 0;
  for (int i = 0; i < 5; ++i) {
    value = mixer.ReadVolume().value_or(value);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  Mark("sorami-bench-begin");
  const auto start = std::chrono::steady_clock::now();
  long ok = 0;
  for (long i = 0; i < reads; ++i) {
    if (const std::optional<std::int32_t> read = mixer.ReadVolume()) {
      value = *read;
      ++ok;
    }
  }
  const auto end = std::chrono::steady_clock::now();
  Mark("sorami-bench-end");
  const double seconds = std::chrono::duration<double>(end - start).count();
  std::printf("reads %ld ok %ld value %d seconds %.3f reads/s %.0f\n", reads, ok, value, seconds,
              static_cast<double>(reads) / seconds);
  return ok == reads ? 0 : 1;
}
