#include "mixer/alsa_driver.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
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
constexpr auto kSettleTime = std::chrono::seconds(10);
constexpr auto kSettleReopenInterval = std::chrono::milliseconds(400);

void CopyName(char* to, std::size_t size, std::string_view name) {
  const std::size_t n = std::min(name.size(), size - 1);
  std::memcpy(to, name.data(), n);
  to[n] = '\0';
}

template <std::size_t N>
void CopyName(char (&to)[N], std::string_view name) {
  CopyName(to, N, name);
}

// The two controls of the speakers line, filled in as the system fills them.
MixerControl MakeControl(bool volume) {
  MixerControl control{};
  control.cbStruct = kSystemMixerControlSize;
  control.dwControlID = volume ? AlsaMixerDriver::kVolumeId : AlsaMixerDriver::kMuteId;
  control.dwControlType = volume ? kControlTypeVolume : kControlTypeMute;
  CopyName(control.szShortName, kMasterName);
  CopyName(control.szName, volume ? "Master Volume" : "Master Mute");
  control.lMinimum = 0;
  control.lMaximum = volume ? kStandardVolumeMax : 1;
  return control;
}

const MixerControl kVolumeControl = MakeControl(true);
const MixerControl kMuteControl = MakeControl(false);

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

AlsaMixerDriver::AlsaMixerDriver(std::string device) : device_(std::move(device)) {}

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

// Takes a fresh handle over with what every later call needs from it: the
// Master element, what it can do, its channels and the descriptors. False
// when it shows no Master element; it is dropped then.
bool AlsaMixerDriver::Adopt(MixerPtr mixer) {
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
  openedAt_ = lastCheck_ = Clock::now();
  ++generation_;
  return true;
}

void AlsaMixerDriver::Drop() {
  read_ = {};
  if (!mixer_ && pollFds_.empty()) return;
  master_ = nullptr;
  channelCount_ = 0;
  pollFds_.clear();
  mixer_.reset();
  ++generation_;
}

bool AlsaMixerDriver::OpenDevice0() {
  MixerPtr mixer = OpenMixer();
  wanted_ = mixer != nullptr;
  // A device without the Master element opens; the lookup reports it.
  if (wanted_) Adopt(std::move(mixer));
  return wanted_;
}

void AlsaMixerDriver::Close() {
  Drop();
  wanted_ = false;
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

void AlsaMixerDriver::TakeInAnnouncements() {
  if (!mixer_) return;
  lastCheck_ = Clock::now();
  if (!TakeInEvents()) Broken();
}

void AlsaMixerDriver::Broken() {
  Drop();
  returning_ = true;
}

// The Master element with its pending changes applied. A handle found broken
// is dropped, and one is opened anew at every call until the server is back.
snd_mixer_elem_t* AlsaMixerDriver::Master() {
  if (!wanted_) return nullptr;
  // With the descriptors watched, the loop has just checked them; the clock
  // is needed only while a returned server settles.
  if (mixer_ && (settling_ || !watched_)) {
    const Clock::time_point now = Clock::now();
    if (settling_ && now >= settledAt_) settling_ = false;
    if (settling_ && now - openedAt_ >= kSettleReopenInterval) {
      Drop();
    } else if (!watched_ && now - lastCheck_ >= kCheckInterval) {
      lastCheck_ = now;
      if (!TakeInEvents()) Broken();
    }
  }
  if (mixer_) return master_;

  MixerPtr fresh;
  {
    const QuietAlsaErrors quiet;
    fresh = OpenMixer();
  }
  if (!fresh) return nullptr;
  ++reopens_;
  if (!Adopt(std::move(fresh))) return nullptr;
  if (returning_) {
    returning_ = false;
    settling_ = true;
    settledAt_ = Clock::now() + kSettleTime;
  }
  return master_;
}

bool AlsaMixerDriver::FindLine(std::uint32_t componentType, std::uint32_t& lineId) {
  if (componentType != kComponentTypeDstSpeakers) return false;
  if (Master() == nullptr || !hasVolume_) return false;
  lineId = kLineId;
  return true;
}

bool AlsaMixerDriver::FindControl(std::uint32_t lineId, std::uint32_t controlType,
                                  MixerControl& control) {
  if (lineId != kLineId || Master() == nullptr) return false;
  if (controlType == kControlTypeVolume && hasVolume_) {
    control = kVolumeControl;
    return true;
  }
  if (controlType == kControlTypeMute && hasSwitch_) {
    control = kMuteControl;
    return true;
  }
  return false;
}

bool AlsaMixerDriver::ReadValue(std::uint32_t controlId, std::int32_t& value) {
  snd_mixer_elem_t* elem = Master();
  if (elem == nullptr || channelCount_ == 0) return false;
  const auto channels = std::span(channels_).first(static_cast<std::size_t>(channelCount_));
  if (controlId == kVolumeId && hasVolume_) {
    if (!read_.volume) {
      long min = 0, max = 0;
      if (snd_mixer_selem_get_playback_volume_range(elem, &min, &max) < 0) return false;
      // The loudest channel: a balance set elsewhere still shows the volume
      // that is heard, as the sound server itself reports it.
      long loudest = min;
      for (const int c : channels) {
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
  if (controlId == kMuteId && hasSwitch_) {
    if (!read_.mute) {
      // Muted while no channel is switched on.
      bool on = false;
      for (const int c : channels) {
        int sw = 0;
        const auto channel = static_cast<snd_mixer_selem_channel_id_t>(c);
        if (snd_mixer_selem_get_playback_switch(elem, channel, &sw) < 0) return false;
        on = on || sw != 0;
      }
      read_.mute = on ? 0 : 1;
    }
    value = *read_.mute;
    return true;
  }
  return false;
}

bool AlsaMixerDriver::WriteValue(std::uint32_t controlId, std::int32_t value) {
  snd_mixer_elem_t* elem = Master();
  if (elem == nullptr) return false;
  int result = -1;
  if (controlId == kVolumeId && hasVolume_) {
    long min = 0, max = 0;
    if (snd_mixer_selem_get_playback_volume_range(elem, &min, &max) < 0) return false;
    const auto element = static_cast<long>(StandardToElement(value, min, max));
    result = snd_mixer_selem_set_playback_volume_all(elem, element);
  } else if (controlId == kMuteId && hasSwitch_) {
    result = snd_mixer_selem_set_playback_switch_all(elem, value != 0 ? 0 : 1);
  } else {
    return false;
  }
  read_ = {};
  // A write the server refused means a handle that only looks alive: the
  // next call opens a fresh one.
  if (result < 0) Broken();
  return result >= 0;
}

}  // namespace sorami
