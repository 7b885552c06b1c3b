#include "mixer/alsa/alsa_driver.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "mixer/volume_scale.h"

namespace sorami {

namespace {

constexpr const char* kMasterName = "Master";
constexpr short kBroken = POLLERR | POLLHUP | POLLNVAL;
// Longer than the lookups and reads of one poll tick take, far shorter than
// the tick's period: one readiness check serves the whole tick.
constexpr auto kCheckInterval = std::chrono::milliseconds(20);
// How long a server that came back may still be bringing up its own outputs,
// and how often a handle is opened anew meanwhile (once a tick).
// Every lookup while the server is away tries again: a restart is over in a
// moment, and trying costs one failed connect.
constexpr ReconnectPolicy::Timing kReconnectTiming{
    .firstDelay = {},
    .longestDelay = {},
    .settleTime = std::chrono::seconds(10),
    .renewInterval = std::chrono::milliseconds(400),
};

extern "C" void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// ALSA's own complaints go to stderr; while the server is away each reopen
// would add one, twice a second.
class QuietAlsaErrors {
 public:
  QuietAlsaErrors() { snd_lib_error_set_handler(IgnoreAlsaError); }
  ~QuietAlsaErrors() { snd_lib_error_set_handler(nullptr); }
  QuietAlsaErrors(const QuietAlsaErrors&) = delete;
  QuietAlsaErrors& operator=(const QuietAlsaErrors&) = delete;
};

}  // namespace

void AlsaMixerDriver::MixerCloser::operator()(_snd_mixer* mixer) const {
  snd_mixer_close(mixer);
}

AlsaMixerDriver::AlsaMixerDriver(std::string device)
    : device_(std::move(device)), reconnect_(kReconnectTiming) {}

AlsaMixerDriver::~AlsaMixerDriver() = default;

AlsaMixerDriver::MixerPtr AlsaMixerDriver::OpenMixer() const {
  snd_mixer_t* raw = nullptr;
  if (snd_mixer_open(&raw, 0) < 0) return nullptr;
  MixerPtr mixer(raw);
  // Non-blocking, so that taking in events never waits on the sound server.
  snd_hctl_t* hctl = nullptr;
  if (snd_hctl_open(&hctl, device_.c_str(), SND_CTL_NONBLOCK) < 0) return nullptr;
  if (snd_mixer_attach_hctl(mixer.get(), hctl) < 0) {
    // On failure the mixer has not taken the hctl over.
    snd_hctl_close(hctl);
    return nullptr;
  }
  if (snd_mixer_selem_register(mixer.get(), nullptr, nullptr) < 0) return nullptr;
  if (snd_mixer_load(mixer.get()) < 0) return nullptr;
  return mixer;
}

// Takes a fresh handle into use with what every later call needs from it: the
// Master element, what it can do, its channels and the descriptors. False
// when it shows no Master element; it is dropped then.
bool AlsaMixerDriver::UseHandle(MixerPtr mixer) {
  Drop();
  snd_mixer_selem_id_t* id = nullptr;
  snd_mixer_selem_id_alloca(&id);
  snd_mixer_selem_id_set_name(id, kMasterName);
  snd_mixer_selem_id_set_index(id, 0);
  snd_mixer_elem_t* elem = snd_mixer_find_selem(mixer.get(), id);
  if (elem == nullptr) return false;

  const int count = snd_mixer_poll_descriptors_count(mixer.get());
  if (count < 0) return false;
  pollFds_.resize(static_cast<std::size_t>(count));
  const int filled =
      snd_mixer_poll_descriptors(mixer.get(), pollFds_.data(), static_cast<unsigned int>(count));
  if (filled < 0) {
    pollFds_.clear();
    return false;
  }
  pollFds_.resize(static_cast<std::size_t>(filled));
  descriptors_.clear();
  for (const pollfd& fd : pollFds_) descriptors_.push_back({fd.fd, fd.events});

  channelCount_ = 0;
  for (int c = SND_MIXER_SCHN_FRONT_LEFT; c <= SND_MIXER_SCHN_LAST; ++c) {
    if (snd_mixer_selem_has_playback_channel(elem, static_cast<snd_mixer_selem_channel_id_t>(c))) {
      channels_[static_cast<std::size_t>(channelCount_++)] = c;
    }
  }
  hasVolume_ = snd_mixer_selem_has_playback_volume(elem) != 0;
  hasSwitch_ = snd_mixer_selem_has_playback_switch(elem) != 0;
  mixer_ = std::move(mixer);
  master_ = elem;
  lastCheck_ = Clock::now();
  ++generation_;
  return true;
}

void AlsaMixerDriver::Drop() {
  read_ = {};
  if (!mixer_ && pollFds_.empty()) return;
  master_ = nullptr;
  channelCount_ = 0;
  pollFds_.clear();
  descriptors_.clear();
  mixer_.reset();
  ++generation_;
}

bool AlsaMixerDriver::Open() {
  Close();
  MixerPtr mixer = OpenMixer();
  if (!mixer) return false;
  // A device without the Master element opens; the lookup reports it.
  if (UseHandle(std::move(mixer))) {
    reconnect_.Connected(Clock::now());
  } else {
    reconnect_.NotYetConnected(Clock::now());
  }
  return true;
}

void AlsaMixerDriver::Close() {
  Drop();
  reconnect_.Stopped();
}

// Applies the changes the sound server has announced; the element keeps its
// values, so reading them needs no round trip. False when the connection is
// broken.
bool AlsaMixerDriver::TakeInEvents() {
  if (pollFds_.empty()) return true;
  const auto count = static_cast<nfds_t>(pollFds_.size());
  int ready = 0;
  do {
    ready = poll(pollFds_.data(), count, 0);
  } while (ready < 0 && errno == EINTR);
  if (ready < 0) return false;
  if (ready == 0) return true;
  for (const pollfd& fd : pollFds_) {
    if (fd.revents & kBroken) return false;
  }
  unsigned short revents = 0;
  if (snd_mixer_poll_descriptors_revents(mixer_.get(), pollFds_.data(),
                                         static_cast<unsigned int>(count), &revents) < 0) {
    return false;
  }
  if (revents & kBroken) return false;
  read_ = {};
  // Taken in even when the plugin maps the readiness to nothing, so that a
  // readable descriptor is drained rather than reported again and again.
  return snd_mixer_handle_events(mixer_.get()) >= 0;
}

bool AlsaMixerDriver::TakeIn() {
  if (mixer_) {
    lastCheck_ = Clock::now();
    if (!TakeInEvents()) Broken();
  }
  // Whatever arrived, even the hang-up of a server that went away, is news.
  return true;
}

void AlsaMixerDriver::Broken() {
  Drop();
  reconnect_.Lost(Clock::now());
}

void AlsaMixerDriver::Reconnect() {
  const Clock::time_point now = Clock::now();
  if (!reconnect_.AttemptDue(now)) return;
  MixerPtr fresh;
  {
    const QuietAlsaErrors quiet;
    fresh = OpenMixer();
  }
  if (fresh) ++reopens_;
  if (fresh && UseHandle(std::move(fresh))) {
    reconnect_.Reconnected(now);
  } else {
    reconnect_.AttemptFailed(now);
  }
}

// The Master element with its pending changes applied. A handle found broken
// is dropped, and one is opened anew when the policy says, until the server
// is back.
snd_mixer_elem_t* AlsaMixerDriver::Master() {
  if (!mixer_ && !reconnect_.Waiting()) return nullptr;  // closed
  // With the descriptors watched, the loop has just checked them; the clock
  // is needed only while a returned server settles.
  if (mixer_ && (reconnect_.Settling() || !watched_)) {
    const Clock::time_point now = Clock::now();
    if (reconnect_.RenewDue(now)) {
      // A stand-in output's handle: open one anew at once.
      Drop();
      reconnect_.Renewing(now);
    } else if (!watched_ && now - lastCheck_ >= kCheckInterval) {
      lastCheck_ = now;
      if (!TakeInEvents()) Broken();
    }
  }
  if (!mixer_) Reconnect();
  return master_;
}

// The speakers line is a Master element with a playback volume; without one
// neither control is there.
std::optional<VolumeRange> AlsaMixerDriver::FindVolume() {
  if (Master() == nullptr || !hasVolume_) return std::nullopt;
  return VolumeRange{0, kStandardVolumeMax};
}

bool AlsaMixerDriver::FindMute() {
  return Master() != nullptr && hasVolume_ && hasSwitch_;
}

bool AlsaMixerDriver::ReadVolume(std::int32_t& value) {
  snd_mixer_elem_t* elem = Master();
  if (elem == nullptr || channelCount_ == 0 || !hasVolume_) return false;
  if (!read_.volume) {
    long min = 0, max = 0;
    if (snd_mixer_selem_get_playback_volume_range(elem, &min, &max) < 0) return false;
    // The loudest channel: a balance set elsewhere still shows the volume
    // that is heard, as the sound server itself reports it.
    long loudest = min;
    for (const int c : std::span(channels_).first(static_cast<std::size_t>(channelCount_))) {
      long v = 0;
      const auto channel = static_cast<snd_mixer_selem_channel_id_t>(c);
      if (snd_mixer_selem_get_playback_volume(elem, channel, &v) < 0) return false;
      loudest = std::max(loudest, v);
    }
    read_.volume = ElementToStandard(loudest, min, max);
  }
  value = *read_.volume;
  return true;
}

bool AlsaMixerDriver::ReadMute(bool& muted) {
  snd_mixer_elem_t* elem = Master();
  if (elem == nullptr || channelCount_ == 0 || !hasSwitch_) return false;
  if (!read_.mute) {
    // Muted while no channel is switched on.
    bool on = false;
    for (const int c : std::span(channels_).first(static_cast<std::size_t>(channelCount_))) {
      int sw = 0;
      const auto channel = static_cast<snd_mixer_selem_channel_id_t>(c);
      if (snd_mixer_selem_get_playback_switch(elem, channel, &sw) < 0) return false;
      on = on || sw != 0;
    }
    read_.mute = !on;
  }
  muted = *read_.mute;
  return true;
}

bool AlsaMixerDriver::WriteVolume(std::int32_t value) {
  snd_mixer_elem_t* elem = Master();
  if (elem == nullptr || !hasVolume_) return false;
  long min = 0, max = 0;
  if (snd_mixer_selem_get_playback_volume_range(elem, &min, &max) < 0) return false;
  const auto element = static_cast<long>(StandardToElement(value, min, max));
  return Written(snd_mixer_selem_set_playback_volume_all(elem, element));
}

bool AlsaMixerDriver::WriteMute(bool muted) {
  snd_mixer_elem_t* elem = Master();
  if (elem == nullptr || !hasSwitch_) return false;
  return Written(snd_mixer_selem_set_playback_switch_all(elem, muted ? 0 : 1));
}

bool AlsaMixerDriver::Written(int result) {
  read_ = {};
  // A write the server refused means a handle that only looks alive: the
  // next call opens a fresh one.
  if (result < 0) Broken();
  return result >= 0;
}

}  // namespace sorami
