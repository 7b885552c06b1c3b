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

struct SelemIdFree {
  void operator()(snd_mixer_selem_id_t* id) const { snd_mixer_selem_id_free(id); }
};

void CopyName(char* to, std::size_t size, std::string_view name) {
  const std::size_t n = std::min(name.size(), size - 1);
  std::memcpy(to, name.data(), n);
  to[n] = '\0';
}

template <std::size_t N>
void CopyName(char (&to)[N], std::string_view name) {
  CopyName(to, N, name);
}

// Every playback channel the element has, the mono one included.
template <typename Visit>
bool ForEachPlaybackChannel(snd_mixer_elem_t* elem, Visit visit) {
  bool any = false;
  for (int c = SND_MIXER_SCHN_FRONT_LEFT; c <= SND_MIXER_SCHN_LAST; ++c) {
    const auto channel = static_cast<snd_mixer_selem_channel_id_t>(c);
    if (!snd_mixer_selem_has_playback_channel(elem, channel)) continue;
    if (!visit(channel)) return false;
    any = true;
  }
  return any;
}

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

bool AlsaMixerDriver::OpenDevice0() {
  mixer_ = OpenMixer();
  wanted_ = mixer_ != nullptr;
  return wanted_;
}

void AlsaMixerDriver::Close() {
  mixer_.reset();
  wanted_ = false;
}

// Applies the changes the sound server has announced. Only the poll of the
// descriptors happens when nothing changed: the element keeps its values, so
// reading them needs no round trip. False when the connection is broken.
bool AlsaMixerDriver::TakeInEvents() {
  const int count = snd_mixer_poll_descriptors_count(mixer_.get());
  if (count < 0) return false;
  if (count == 0) return true;
  pollFds_.resize(static_cast<std::size_t>(count));
  const int filled =
      snd_mixer_poll_descriptors(mixer_.get(), pollFds_.data(), static_cast<unsigned int>(count));
  if (filled < 0) return false;
  int ready = 0;
  do {
    ready = poll(pollFds_.data(), static_cast<nfds_t>(filled), 0);
  } while (ready < 0 && errno == EINTR);
  if (ready < 0) return false;
  if (ready == 0) return true;
  for (int i = 0; i < filled; ++i) {
    if (pollFds_[static_cast<std::size_t>(i)].revents & kBroken) return false;
  }
  unsigned short revents = 0;
  if (snd_mixer_poll_descriptors_revents(mixer_.get(), pollFds_.data(),
                                         static_cast<unsigned int>(filled), &revents) < 0) {
    return false;
  }
  if (revents & kBroken) return false;
  if (revents == 0) return true;
  return snd_mixer_handle_events(mixer_.get()) >= 0;
}

// The Master element with its pending changes applied, reopening the handle
// once when the sound server went away (and came back) since the last call.
snd_mixer_elem_t* AlsaMixerDriver::Master() {
  if (!wanted_) return nullptr;
  bool fresh = false;
  if (mixer_ && !TakeInEvents()) mixer_.reset();
  if (!mixer_) {
    mixer_ = OpenMixer();
    if (!mixer_) return nullptr;
    fresh = true;
    ++reopens_;
  }
  std::unique_ptr<snd_mixer_selem_id_t, SelemIdFree> id;
  {
    snd_mixer_selem_id_t* raw = nullptr;
    if (snd_mixer_selem_id_malloc(&raw) < 0) return nullptr;
    id.reset(raw);
  }
  snd_mixer_selem_id_set_name(id.get(), kMasterName);
  snd_mixer_selem_id_set_index(id.get(), 0);
  snd_mixer_elem_t* elem = snd_mixer_find_selem(mixer_.get(), id.get());
  if (elem == nullptr && !fresh) {
    // A server that restarted can leave a handle that no longer lists its
    // elements; a fresh one tells whether the element is really gone.
    mixer_ = OpenMixer();
    if (!mixer_) return nullptr;
    ++reopens_;
    elem = snd_mixer_find_selem(mixer_.get(), id.get());
  }
  return elem;
}

bool AlsaMixerDriver::FindLine(std::uint32_t componentType, std::uint32_t& lineId) {
  if (componentType != kComponentTypeDstSpeakers) return false;
  snd_mixer_elem_t* elem = Master();
  if (elem == nullptr || !snd_mixer_selem_has_playback_volume(elem)) return false;
  lineId = kLineId;
  return true;
}

bool AlsaMixerDriver::FindControl(std::uint32_t lineId, std::uint32_t controlType,
                                  MixerControl& control) {
  if (lineId != kLineId) return false;
  snd_mixer_elem_t* elem = Master();
  if (elem == nullptr) return false;
  const bool volume =
      controlType == kControlTypeVolume && snd_mixer_selem_has_playback_volume(elem);
  const bool mute = controlType == kControlTypeMute && snd_mixer_selem_has_playback_switch(elem);
  if (!volume && !mute) return false;
  MixerControl filled{};
  filled.cbStruct = kSystemMixerControlSize;
  filled.dwControlID = volume ? kVolumeId : kMuteId;
  filled.dwControlType = controlType;
  CopyName(filled.szShortName, kMasterName);
  CopyName(filled.szName, volume ? "Master Volume" : "Master Mute");
  filled.lMinimum = 0;
  filled.lMaximum = volume ? kStandardVolumeMax : 1;
  control = filled;
  return true;
}

bool AlsaMixerDriver::ReadValue(std::uint32_t controlId, std::int32_t& value) {
  snd_mixer_elem_t* elem = Master();
  if (elem == nullptr) return false;
  if (controlId == kVolumeId && snd_mixer_selem_has_playback_volume(elem)) {
    long min = 0, max = 0;
    if (snd_mixer_selem_get_playback_volume_range(elem, &min, &max) < 0) return false;
    // The loudest channel: a balance set elsewhere still shows the volume
    // that is heard, as the sound server itself reports it.
    long loudest = min;
    const bool read = ForEachPlaybackChannel(elem, [&](snd_mixer_selem_channel_id_t channel) {
      long v = 0;
      if (snd_mixer_selem_get_playback_volume(elem, channel, &v) < 0) return false;
      loudest = std::max(loudest, v);
      return true;
    });
    if (!read) return false;
    value = ElementToStandard(loudest, min, max);
    return true;
  }
  if (controlId == kMuteId && snd_mixer_selem_has_playback_switch(elem)) {
    // Muted while no channel is switched on.
    bool on = false;
    const bool read = ForEachPlaybackChannel(elem, [&](snd_mixer_selem_channel_id_t channel) {
      int sw = 0;
      if (snd_mixer_selem_get_playback_switch(elem, channel, &sw) < 0) return false;
      on = on || sw != 0;
      return true;
    });
    if (!read) return false;
    value = on ? 0 : 1;
    return true;
  }
  return false;
}

bool AlsaMixerDriver::WriteValue(std::uint32_t controlId, std::int32_t value) {
  snd_mixer_elem_t* elem = Master();
  if (elem == nullptr) return false;
  if (controlId == kVolumeId && snd_mixer_selem_has_playback_volume(elem)) {
    long min = 0, max = 0;
    if (snd_mixer_selem_get_playback_volume_range(elem, &min, &max) < 0) return false;
    const auto element = static_cast<long>(StandardToElement(value, min, max));
    return snd_mixer_selem_set_playback_volume_all(elem, element) >= 0;
  }
  if (controlId == kMuteId && snd_mixer_selem_has_playback_switch(elem)) {
    return snd_mixer_selem_set_playback_switch_all(elem, value != 0 ? 0 : 1) >= 0;
  }
  return false;
}

}  // namespace sorami
