#include "mixer/pulse/outputs.h"

#include <pulse/error.h>
#include <pulse/subscribe.h>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace sorami {

namespace {

// The operation a request started is not waited on.
bool Started(pa_operation* operation) {
  if (operation == nullptr) return false;
  pa_operation_unref(operation);
  return true;
}

}  // namespace

void PulseOutputs::Connected(pa_context* context) {
  Disconnected();
  context_ = context;
  Relist();
}

void PulseOutputs::Relist() {
  if (context_ == nullptr) return;
  // What the listing under way named may be older than the news.
  if (!round_.Begin()) return;
  round_.Started(Started(ListDevices<&OnListed>(context_, kind_, this)));
}

void PulseOutputs::OnListed(pa_context* context, const PulseDeviceInfo* info, int eol, void* self) {
  auto& outputs = *static_cast<PulseOutputs*>(self);
  if (context != outputs.context_) return;
  if (eol == 0) {
    if (info == nullptr) return;
    outputs.Update(*info);
    outputs.round_.Named(info->index);
    return;
  }
  if (outputs.round_.EndedWithNews()) {
    outputs.Relist();
    return;
  }
  if (eol < 0) return;
  // What the listing did not name is gone.
  for (std::size_t i = outputs.indices_.size(); i-- > 0;) {
    if (!outputs.round_.WasNamed(outputs.indices_[i])) {
      outputs.indices_.erase(outputs.indices_.begin() + static_cast<std::ptrdiff_t>(i));
      outputs.outputs_.erase(outputs.outputs_.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
}

void PulseOutputs::Disconnected() {
  context_ = nullptr;
  round_.Reset();
  outputs_.clear();
  indices_.clear();
  default_.clear();
  following_ = PA_INVALID_INDEX;
}

std::size_t PulseOutputs::Place(std::uint32_t index) const {
  return static_cast<std::size_t>(std::lower_bound(indices_.begin(), indices_.end(), index) -
                                  indices_.begin());
}

std::size_t PulseOutputs::Find(std::string_view name) const {
  for (std::size_t i = 0; i < outputs_.size(); ++i) {
    if (outputs_[i].id == name) return i;
  }
  return outputs_.size();
}

void PulseOutputs::Remove(std::uint32_t index) {
  const std::size_t at = Place(index);
  if (at < indices_.size() && indices_[at] == index) {
    indices_.erase(indices_.begin() + static_cast<std::ptrdiff_t>(at));
    outputs_.erase(outputs_.begin() + static_cast<std::ptrdiff_t>(at));
  }
}

void PulseOutputs::DeviceEvent(pa_subscription_event_type_t kind, std::uint32_t index,
                               bool askedAnyway) {
  if (context_ == nullptr) return;
  const unsigned type = kind & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
  if (type == PA_SUBSCRIPTION_EVENT_REMOVE) return Remove(index);
  // A new device, or a change that may be its name: each volume step of the
  // default device is a change too, which its own answer covers.
  if (type == PA_SUBSCRIPTION_EVENT_CHANGE && askedAnyway) return;
  Started(AskDevice<&OnDevice>(context_, kind_, index, this));
}

void PulseOutputs::OnDevice(pa_context* context, const PulseDeviceInfo* info, int eol, void* self) {
  auto& outputs = *static_cast<PulseOutputs*>(self);
  if (context != outputs.context_ || eol != 0 || info == nullptr) return;
  outputs.Update(*info);
}

void PulseOutputs::Update(const PulseDeviceInfo& info) {
  if (context_ == nullptr || info.name == nullptr) return;
  // A sink's monitor records what plays: no input a user speaks into.
  if (info.monitor) return Remove(info.index);
  // The name the desktop's sound settings show.
  const char* name = info.description != nullptr ? info.description : info.name;
  OutputDevice output{info.name, name, info.playable};
  const std::size_t at = Place(info.index);
  if (at < indices_.size() && indices_[at] == info.index) {
    outputs_[at] = std::move(output);
    return;
  }
  indices_.insert(indices_.begin() + static_cast<std::ptrdiff_t>(at), info.index);
  outputs_.insert(outputs_.begin() + static_cast<std::ptrdiff_t>(at), std::move(output));
}

bool PulseOutputs::MakeDefault(std::string_view id) {
  // A device the server has removed since the menu showed it is not asked for.
  if (context_ == nullptr || Find(id) == outputs_.size()) return false;
  chosen_ = id;
  // What played to (or recorded from) the default until now follows the
  // choice; nothing else does.
  const std::size_t old = Find(default_);
  movedFrom_ = old < outputs_.size() ? indices_[old] : following_;
  return Started(SetDefaultDevice(context_, kind_, chosen_.c_str(), &OnDefaultSet, this));
}

bool FollowsTheDefault(const PulseStreamInfo& stream, std::uint32_t oldDefault) {
  // A module's own stream (a remap, an equalizer, an echo canceller, a
  // loopback) has no client; the streams of programs have one, on PulseAudio
  // with the native protocol's module as their owner too.
  return oldDefault != PA_INVALID_INDEX && stream.device == oldDefault &&
         stream.client != PA_INVALID_INDEX;
}

void PulseOutputs::OnDefaultSet(pa_context* context, int success, void* self) {
  auto& outputs = *static_cast<PulseOutputs*>(self);
  if (context != outputs.context_) return;
  if (!success) {
    // A device that went away in the meantime is no news; a refusal is. The
    // default stays what the server says it is.
    const int error = pa_context_errno(context);
    if (error != PA_ERR_NOENTITY) {
      std::fprintf(stderr, "sorami: the sound server did not make %s the default %s: %s\n",
                   outputs.chosen_.c_str(),
                   outputs.kind_ == DeviceKind::Output ? "output" : "input", pa_strerror(error));
    }
    return;
  }
  // A server that does not announce its new default (PipeWire's before 1.0)
  // is asked, so that the widget controls the chosen device at once.
  if (outputs.defaultTaken_) outputs.defaultTaken_();
  if (outputs.movedFrom_ == PA_INVALID_INDEX) return;
  Started(ListStreams<&OnStream>(context, outputs.kind_, self));
}

// Each program's stream still on the old default moves; one that may not (or
// ended) stays as the server leaves it.
void PulseOutputs::OnStream(pa_context* context, const PulseStreamInfo* info, int eol, void* self) {
  auto& outputs = *static_cast<PulseOutputs*>(self);
  if (context != outputs.context_ || eol != 0 || info == nullptr) return;
  if (!FollowsTheDefault(*info, outputs.movedFrom_)) return;
  const std::size_t at = outputs.Find(outputs.chosen_);
  if (at == outputs.outputs_.size() || info->device == outputs.indices_[at]) return;
  Started(MoveStream(context, outputs.kind_, info->index, outputs.indices_[at]));
}

}  // namespace sorami
