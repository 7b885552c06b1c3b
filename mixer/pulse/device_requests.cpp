#include "mixer/pulse/device_requests.h"

namespace sorami {

PulseDeviceInfo DeviceInfo(const pa_sink_info& info) {
  return {info.index,     info.name, info.description, info.volume, info.mute != 0,
          Playable(info), false};
}

PulseDeviceInfo DeviceInfo(const pa_source_info& info) {
  return {info.index,
          info.name,
          info.description,
          info.volume,
          info.mute != 0,
          Playable(info),
          info.monitor_of_sink != PA_INVALID_INDEX};
}

PulseStreamInfo StreamInfo(const pa_sink_input_info& info) {
  return {info.index, info.sink, info.client};
}

PulseStreamInfo StreamInfo(const pa_source_output_info& info) {
  return {info.index, info.source, info.client};
}

pa_subscription_event_type_t DeviceFacility(DeviceKind kind) {
  return kind == DeviceKind::Output ? PA_SUBSCRIPTION_EVENT_SINK : PA_SUBSCRIPTION_EVENT_SOURCE;
}

const char* DefaultDeviceName(DeviceKind kind, const pa_server_info& info) {
  const char* name = kind == DeviceKind::Output ? info.default_sink_name : info.default_source_name;
  return name != nullptr ? name : "";
}

pa_operation* SetDeviceVolume(pa_context* context, DeviceKind kind, std::uint32_t index,
                              const pa_cvolume& volume, pa_context_success_cb_t done, void* self) {
  return kind == DeviceKind::Output
             ? pa_context_set_sink_volume_by_index(context, index, &volume, done, self)
             : pa_context_set_source_volume_by_index(context, index, &volume, done, self);
}

pa_operation* SetDeviceMute(pa_context* context, DeviceKind kind, std::uint32_t index, bool muted,
                            pa_context_success_cb_t done, void* self) {
  return kind == DeviceKind::Output
             ? pa_context_set_sink_mute_by_index(context, index, muted ? 1 : 0, done, self)
             : pa_context_set_source_mute_by_index(context, index, muted ? 1 : 0, done, self);
}

pa_operation* SetDefaultDevice(pa_context* context, DeviceKind kind, const char* name,
                               pa_context_success_cb_t done, void* self) {
  return kind == DeviceKind::Output ? pa_context_set_default_sink(context, name, done, self)
                                    : pa_context_set_default_source(context, name, done, self);
}

pa_operation* MoveStream(pa_context* context, DeviceKind kind, std::uint32_t stream,
                         std::uint32_t device) {
  return kind == DeviceKind::Output
             ? pa_context_move_sink_input_by_index(context, stream, device, nullptr, nullptr)
             : pa_context_move_source_output_by_index(context, stream, device, nullptr, nullptr);
}

}  // namespace sorami
