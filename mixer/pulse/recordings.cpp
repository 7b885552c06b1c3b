#include "mixer/pulse/recordings.h"

#include <pulse/proplist.h>

#include <algorithm>
#include <string_view>

namespace sorami {

namespace {

bool Started(pa_operation* operation) {
  if (operation == nullptr) return false;
  pa_operation_unref(operation);
  return true;
}

const char* Property(const pa_source_output_info& stream, const char* key) {
  if (stream.proplist == nullptr) return nullptr;
  const char* value = pa_proplist_gets(stream.proplist, key);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

// PulseAudio resamples a stream opened with PA_STREAM_PEAK_DETECT by its
// "peaks" method; PipeWire's pulse server says "PipeWire" for every stream
// and marks that one with the property resample.peaks instead.
bool PeakDetection(const pa_source_output_info& stream) {
  if (stream.resample_method != nullptr && std::string_view(stream.resample_method) == "peaks") {
    return true;
  }
  const char* peaks = Property(stream, "resample.peaks");
  return peaks != nullptr && std::string_view(peaks) == "true";
}

}  // namespace

bool IsRecording(const pa_source_output_info& stream) {
  return stream.client != PA_INVALID_INDEX && stream.corked == 0 && !PeakDetection(stream);
}

const char* RecordingProgram(const pa_source_output_info& stream) {
  if (const char* name = Property(stream, PA_PROP_APPLICATION_NAME)) return name;
  if (const char* binary = Property(stream, PA_PROP_APPLICATION_PROCESS_BINARY)) return binary;
  return stream.name != nullptr ? stream.name : "";
}

void PulseRecordings::Connected(pa_context* context) {
  Disconnected();
  context_ = context;
  Relist();
}

void PulseRecordings::Disconnected() {
  context_ = nullptr;
  round_.Reset();
  if (recordings_.empty()) return;
  recordings_.clear();
  Changed();
}

void PulseRecordings::Changed() {
  if (changed_) changed_();
}

void PulseRecordings::Relist() {
  if (context_ == nullptr) return;
  if (!round_.Begin()) return;
  round_.Started(Started(pa_context_get_source_output_info_list(context_, &OnListed, this)));
}

void PulseRecordings::OnListed(pa_context* context, const pa_source_output_info* info, int eol,
                               void* self) {
  auto& recordings = *static_cast<PulseRecordings*>(self);
  if (context != recordings.context_) return;
  if (eol == 0) {
    if (info == nullptr) return;
    recordings.Take(*info);
    recordings.round_.Named(info->index);
    return;
  }
  if (recordings.round_.EndedWithNews()) {
    recordings.Relist();
    return;
  }
  if (eol < 0) return;
  const auto gone =
      std::remove_if(recordings.recordings_.begin(), recordings.recordings_.end(),
                     [&](const Recording& r) { return !recordings.round_.WasNamed(r.index); });
  if (gone == recordings.recordings_.end()) return;
  recordings.recordings_.erase(gone, recordings.recordings_.end());
  recordings.Changed();
}

void PulseRecordings::StreamEvent(pa_subscription_event_type_t kind, std::uint32_t index) {
  if (context_ == nullptr) return;
  if ((kind & PA_SUBSCRIPTION_EVENT_TYPE_MASK) == PA_SUBSCRIPTION_EVENT_REMOVE) {
    return Remove(index);
  }
  // New, or changed: corked, moved to another source, renamed.
  Started(pa_context_get_source_output_info(context_, index, &OnStream, this));
}

void PulseRecordings::OnStream(pa_context* context, const pa_source_output_info* info, int eol,
                               void* self) {
  auto& recordings = *static_cast<PulseRecordings*>(self);
  if (context != recordings.context_ || eol != 0 || info == nullptr) return;
  recordings.Take(*info);
}

void PulseRecordings::Remove(std::uint32_t index) {
  const auto at = std::find_if(recordings_.begin(), recordings_.end(),
                               [&](const Recording& r) { return r.index == index; });
  if (at == recordings_.end()) return;
  recordings_.erase(at);
  Changed();
}

void PulseRecordings::Take(const pa_source_output_info& info) {
  if (!IsRecording(info)) return Remove(info.index);
  const char* program = RecordingProgram(info);
  const auto at = std::lower_bound(recordings_.begin(), recordings_.end(), info.index,
                                   [](const Recording& r, std::uint32_t i) { return r.index < i; });
  if (at != recordings_.end() && at->index == info.index) {
    // A volume step or a latency update changes nothing that is shown.
    if (at->source == info.source && at->program == program) return;
    at->source = info.source;
    at->program = program;
  } else {
    recordings_.insert(at, Recording{info.index, info.source, program});
  }
  Changed();
}

bool PulseRecordings::RecordsFrom(std::uint32_t source) const {
  return source != PA_INVALID_INDEX &&
         std::any_of(recordings_.begin(), recordings_.end(),
                     [&](const Recording& r) { return r.source == source; });
}

std::vector<std::string> PulseRecordings::ProgramsOn(std::uint32_t source) const {
  std::vector<std::string> programs;
  for (const Recording& r : recordings_) {
    if (r.source == source) programs.push_back(r.program);
  }
  return programs;
}

}  // namespace sorami
