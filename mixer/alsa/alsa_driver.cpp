#include "mixer/alsa/alsa_driver.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "mixer/alsa/element_calls.h"
#include "mixer/volume_scale.h"

namespace sorami {

namespace {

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

int g_quietDrivers = 0;  // drivers alive; the handler is ALSA's own again after the last

}  // namespace

// ALSA's own complaints go to stderr: a failed start would add its lines to
// the widget's one, and while the server is away each reopen one more, twice
// a second.
AlsaMixerDriver::QuietErrors::QuietErrors() {
  if (g_quietDrivers++ == 0) snd_lib_error_set_handler(IgnoreAlsaError);
}

AlsaMixerDriver::QuietErrors::~QuietErrors() {
  if (--g_quietDrivers == 0) snd_lib_error_set_handler(nullptr);
}

void AlsaMixerDriver::MixerCloser::operator()(_snd_mixer* mixer) const {
  snd_mixer_close(mixer);
}

AlsaMixerDriver::AlsaMixerDriver(std::string device, WaitSet& waits, DeviceKind kind)
    : calls_(kind == DeviceKind::Output ? &kAlsaPlayback : &kAlsaCapture),
      device_(std::move(device)),
      waits_(&waits),
      reconnect_(kReconnectTiming) {}

AlsaMixerDriver::~AlsaMixerDriver() {
  Drop();
  waits_->Remove(*this);
}

// A descriptor is ready or a deadline due: whoever hears of changes reads
// what came (ReadAnnouncements) and polls; with nobody, the driver reads it
// itself, so that the descriptor is drained.
void AlsaMixerDriver::Wake(WaitSet::Clock::time_point) {
  if (announcements_) {
    announcements_->Announce();
  } else {
    ReadAnnouncements();
  }
}

AlsaMixerDriver::MixerPtr AlsaMixerDriver::OpenMixer() {
  snd_mixer_t* raw = nullptr;
  if ((openError_ = snd_mixer_open(&raw, 0)) < 0) return nullptr;
  MixerPtr mixer(raw);
  // Non-blocking, so that taking in events never waits on the sound server.
  snd_hctl_t* hctl = nullptr;
  if ((openError_ = snd_hctl_open(&hctl, device_.c_str(), SND_CTL_NONBLOCK)) < 0) return nullptr;
  if ((openError_ = snd_mixer_attach_hctl(mixer.get(), hctl)) < 0) {
    // On failure the mixer has not taken the hctl over.
    snd_hctl_close(hctl);
    return nullptr;
  }
  if ((openError_ = snd_mixer_selem_register(mixer.get(), nullptr, nullptr)) < 0) return nullptr;
  if ((openError_ = snd_mixer_load(mixer.get())) < 0) return nullptr;
  openError_ = 0;
  return mixer;
}

std::string AlsaMixerDriver::DescribeFailure() const {
  if (openError_ < 0) {
    return std::string("ALSA's default device has no mixer: ") + snd_strerror(openError_);
  }
  return calls_ == &kAlsaPlayback
             ? "ALSA's default device has no mixer: it has no Master volume control"
             : "ALSA's default device has no capture volume control";
}

// The element of the handle's that the driver controls: the preferred one
// (Master, Capture); for capture, where there is none, the first with a
// capture volume.
snd_mixer_elem_t* AlsaMixerDriver::FindElement(snd_mixer_t* mixer) const {
  snd_mixer_selem_id_t* id = nullptr;
  snd_mixer_selem_id_alloca(&id);
  snd_mixer_selem_id_set_name(id, calls_->preferredName);
  snd_mixer_selem_id_set_index(id, 0);
  if (snd_mixer_elem_t* elem = snd_mixer_find_selem(mixer, id)) return elem;
  // Another playback element is no speakers line: only Master is.
  if (calls_ == &kAlsaPlayback) return nullptr;
  for (snd_mixer_elem_t* elem = snd_mixer_first_elem(mixer); elem != nullptr;
       elem = snd_mixer_elem_next(elem)) {
    if (calls_->hasVolume(elem)) return elem;
  }
  return nullptr;
}

// Takes a fresh handle into use with what every later call needs from it: the
// element, what it can do, its channels and the descriptors. False when it
// shows no such element; it is dropped then.
bool AlsaMixerDriver::UseHandle(MixerPtr mixer) {
  Drop();
  snd_mixer_elem_t* elem = FindElement(mixer.get());
  if (elem == nullptr) return false;

  const int count = snd_mixer_poll_descriptors_count(mixer.get());
  if (count < 0) return false;
  bool described = true;
  waits_->Describe(*this, static_cast<std::size_t>(count), [&](std::span<pollfd> room) {
    const int filled =
        snd_mixer_poll_descriptors(mixer.get(), room.data(), static_cast<unsigned int>(count));
    described = filled >= 0;
    return static_cast<std::size_t>(std::max(filled, 0));
  });
  if (!described) return false;

  channelCount_ = 0;
  for (int c = SND_MIXER_SCHN_FRONT_LEFT; c <= SND_MIXER_SCHN_LAST; ++c) {
    if (calls_->hasChannel(elem, static_cast<snd_mixer_selem_channel_id_t>(c))) {
      channels_[static_cast<std::size_t>(channelCount_++)] = c;
    }
  }
  hasVolume_ = calls_->hasVolume(elem) != 0;
  hasSwitch_ = calls_->hasSwitch(elem) != 0;
  mixer_ = std::move(mixer);
  element_ = elem;
  lastCheck_ = Clock::now();
  return true;
}

void AlsaMixerDriver::Drop() {
  read_ = {};
  if (!mixer_ && descriptors().empty()) return;
  element_ = nullptr;
  channelCount_ = 0;
  // Out of the wait before the handle closes them.
  waits_->Describe(*this, {});
  mixer_.reset();
}

bool AlsaMixerDriver::Open() {
  Close();
  MixerPtr mixer = OpenMixer();
  if (!mixer) return false;
  // A device without the element opens; the lookup reports it.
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
bool AlsaMixerDriver::HandleEvents() {
  const std::span<pollfd> fds = waits_->DescriptorsOf(*this);
  if (fds.empty()) return true;
  const auto count = static_cast<nfds_t>(fds.size());
  int ready = 0;
  do {
    ready = poll(fds.data(), count, 0);
  } while (ready < 0 && errno == EINTR);
  if (ready < 0) return false;
  if (ready == 0) return true;
  for (const pollfd& fd : fds) {
    if (fd.revents & kBroken) return false;
  }
  unsigned short revents = 0;
  if (snd_mixer_poll_descriptors_revents(mixer_.get(), fds.data(), static_cast<unsigned int>(count),
                                         &revents) < 0) {
    return false;
  }
  if (revents & kBroken) return false;
  read_ = {};
  // Taken in even when the plugin maps the readiness to nothing, so that a
  // readable descriptor is drained rather than reported again and again.
  return snd_mixer_handle_events(mixer_.get()) >= 0;
}

bool AlsaMixerDriver::ReadAnnouncements() {
  if (mixer_) {
    lastCheck_ = Clock::now();
    if (!HandleEvents()) Broken();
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
  MixerPtr fresh = OpenMixer();
  if (fresh) ++reopens_;
  if (fresh && UseHandle(std::move(fresh))) {
    reconnect_.Reconnected(now);
  } else {
    reconnect_.AttemptFailed(now);
  }
}

// The element with its pending changes applied. A handle found broken is
// dropped, and one is opened anew when the policy says, until the server is
// back.
snd_mixer_elem_t* AlsaMixerDriver::Element() {
  if (!mixer_ && !reconnect_.Waiting()) return nullptr;  // closed
  // With the descriptors watched, the loop has just checked them; the clock
  // is needed only while a returned server settles.
  if (mixer_ && (reconnect_.Settling() || announcements_ == nullptr)) {
    const Clock::time_point now = Clock::now();
    if (reconnect_.RenewDue(now)) {
      // A stand-in output's handle: open one anew at once.
      Drop();
      reconnect_.Renewing(now);
    } else if (announcements_ == nullptr && now - lastCheck_ >= kCheckInterval) {
      lastCheck_ = now;
      if (!HandleEvents()) Broken();
    }
  }
  if (!mixer_) Reconnect();
  return element_;
}

// The speakers line is a Master element with a playback volume, the
// recording level an element with a capture volume; without one neither
// control is there.
std::optional<VolumeRange> AlsaMixerDriver::FindVolume() {
  if (Element() == nullptr || !hasVolume_) return std::nullopt;
  return VolumeRange{0, kStandardVolumeMax};
}

bool AlsaMixerDriver::FindMute() {
  return Element() != nullptr && hasVolume_ && hasSwitch_;
}

bool AlsaMixerDriver::ReadVolume(std::int32_t& value) {
  snd_mixer_elem_t* elem = Element();
  if (elem == nullptr || channelCount_ == 0 || !hasVolume_) return false;
  if (!read_.volume) {
    long min = 0, max = 0;
    if (calls_->volumeRange(elem, &min, &max) < 0) return false;
    // The loudest channel: a balance set elsewhere still shows the volume
    // that is heard, as the sound server itself reports it.
    long loudest = min;
    for (const int c : std::span(channels_).first(static_cast<std::size_t>(channelCount_))) {
      long v = 0;
      const auto channel = static_cast<snd_mixer_selem_channel_id_t>(c);
      if (calls_->getVolume(elem, channel, &v) < 0) return false;
      loudest = std::max(loudest, v);
    }
    read_.volume = ElementToStandard(loudest, min, max);
  }
  value = *read_.volume;
  return true;
}

bool AlsaMixerDriver::ReadMute(bool& muted) {
  snd_mixer_elem_t* elem = Element();
  if (elem == nullptr || channelCount_ == 0 || !hasSwitch_) return false;
  if (!read_.mute) {
    // Muted while no channel is switched on.
    bool on = false;
    for (const int c : std::span(channels_).first(static_cast<std::size_t>(channelCount_))) {
      int sw = 0;
      const auto channel = static_cast<snd_mixer_selem_channel_id_t>(c);
      if (calls_->getSwitch(elem, channel, &sw) < 0) return false;
      on = on || sw != 0;
    }
    read_.mute = !on;
  }
  muted = *read_.mute;
  return true;
}

bool AlsaMixerDriver::WriteVolume(std::int32_t value) {
  snd_mixer_elem_t* elem = Element();
  if (elem == nullptr || !hasVolume_) return false;
  long min = 0, max = 0;
  if (calls_->volumeRange(elem, &min, &max) < 0) return false;
  const auto target = static_cast<long>(StandardToElement(value, min, max));
  if (channelCount_ < 2 || calls_->hasVolumeJoined(elem)) {
    return Written(calls_->setVolumeAll(elem, target));
  }
  // Each channel keeps its share of the loudest, which becomes the target:
  // a balance set elsewhere stays.
  const std::span<const int> channels =
      std::span(channels_).first(static_cast<std::size_t>(channelCount_));
  std::array<std::int64_t, kMaxChannels> values{};
  for (std::size_t i = 0; i < channels.size(); ++i) {
    long v = 0;
    const auto channel = static_cast<snd_mixer_selem_channel_id_t>(channels[i]);
    if (calls_->getVolume(elem, channel, &v) < 0) return false;
    values[i] = v;
  }
  ScaleLoudestTo(std::span(values).first(channels.size()), target, min);
  int result = 0;
  for (std::size_t i = 0; i < channels.size() && result >= 0; ++i) {
    const auto channel = static_cast<snd_mixer_selem_channel_id_t>(channels[i]);
    result = calls_->setVolume(elem, channel, static_cast<long>(values[i]));
  }
  return Written(result);
}

bool AlsaMixerDriver::WriteMute(bool muted) {
  snd_mixer_elem_t* elem = Element();
  if (elem == nullptr || !hasSwitch_) return false;
  return Written(calls_->setSwitchAll(elem, muted ? 0 : 1));
}

bool AlsaMixerDriver::Written(int result) {
  read_ = {};
  // A write the server refused means a handle that only looks alive: the
  // next call opens a fresh one.
  if (result < 0) Broken();
  return result >= 0;
}

}  // namespace sorami
