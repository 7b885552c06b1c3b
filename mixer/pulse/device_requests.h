// The server's sinks and sources through one set of calls: what the widget
// needs of either (its name, description, volume, mute, whether it can be
// used now) and of the streams on them (sink inputs, source outputs), so that
// the code that follows the default output follows the default input too.
// The library's callbacks get the kind's own structure; the adapters below
// hand the common one on, built on the stack.
#pragma once

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/subscribe.h>

#include <cstdint>

#include "mixer/mixer_driver.h"

namespace sorami {

// What a sink or a source holds, as far as the widget cares.
struct PulseDeviceInfo {
  std::uint32_t index = PA_INVALID_INDEX;
  const char* name = nullptr;
  const char* description = nullptr;
  pa_cvolume volume{};
  bool muted = false;
  // False while its active port says nothing is plugged in.
  bool playable = true;
  // A sink's monitor: a source that records what the sink plays, no input.
  bool monitor = false;
};

// A sink input or a source output.
struct PulseStreamInfo {
  std::uint32_t index = PA_INVALID_INDEX;
  std::uint32_t device = PA_INVALID_INDEX;  // the sink it plays to, the source it records from
  std::uint32_t client = PA_INVALID_INDEX;  // none: a module's own stream
};

// Whether the device can be used now: its active port does not say that
// nothing is plugged in. One without ports (a null or virtual device) can; so
// can one whose card cannot tell.
template <class Info>
bool Playable(const Info& info) {
  return info.active_port == nullptr || info.active_port->available != PA_PORT_AVAILABLE_NO;
}

PulseDeviceInfo DeviceInfo(const pa_sink_info& info);
PulseDeviceInfo DeviceInfo(const pa_source_info& info);
PulseStreamInfo StreamInfo(const pa_sink_input_info& info);
PulseStreamInfo StreamInfo(const pa_source_output_info& info);

// The subscription's facility of the kind's devices.
pa_subscription_event_type_t DeviceFacility(DeviceKind kind);
// The server's default device of KIND by name; empty for none.
const char* DefaultDeviceName(DeviceKind kind, const pa_server_info& info);

using PulseDeviceCallback = void (*)(pa_context* context, const PulseDeviceInfo* info, int eol,
                                     void* self);
using PulseStreamCallback = void (*)(pa_context* context, const PulseStreamInfo* info, int eol,
                                     void* self);

namespace pulse_detail {

template <class Info, PulseDeviceCallback Callback>
void DeviceAdapter(pa_context* context, const Info* info, int eol, void* self) {
  if (info == nullptr) return Callback(context, nullptr, eol, self);
  const PulseDeviceInfo device = DeviceInfo(*info);
  Callback(context, &device, eol, self);
}

template <class Info, PulseStreamCallback Callback>
void StreamAdapter(pa_context* context, const Info* info, int eol, void* self) {
  if (info == nullptr) return Callback(context, nullptr, eol, self);
  const PulseStreamInfo stream = StreamInfo(*info);
  Callback(context, &stream, eol, self);
}

}  // namespace pulse_detail

// The requests, each for the sink or the source; the operation is returned
// as the library's own calls return it.
template <PulseDeviceCallback Callback>
pa_operation* AskDevice(pa_context* context, DeviceKind kind, std::uint32_t index, void* self) {
  using namespace pulse_detail;
  return kind == DeviceKind::Output
             ? pa_context_get_sink_info_by_index(context, index,
                                                 &DeviceAdapter<pa_sink_info, Callback>, self)
             : pa_context_get_source_info_by_index(context, index,
                                                   &DeviceAdapter<pa_source_info, Callback>, self);
}

template <PulseDeviceCallback Callback>
pa_operation* AskDevice(pa_context* context, DeviceKind kind, const char* name, void* self) {
  using namespace pulse_detail;
  return kind == DeviceKind::Output
             ? pa_context_get_sink_info_by_name(context, name,
                                                &DeviceAdapter<pa_sink_info, Callback>, self)
             : pa_context_get_source_info_by_name(context, name,
                                                  &DeviceAdapter<pa_source_info, Callback>, self);
}

template <PulseDeviceCallback Callback>
pa_operation* ListDevices(pa_context* context, DeviceKind kind, void* self) {
  using namespace pulse_detail;
  return kind == DeviceKind::Output
             ? pa_context_get_sink_info_list(context, &DeviceAdapter<pa_sink_info, Callback>, self)
             : pa_context_get_source_info_list(context, &DeviceAdapter<pa_source_info, Callback>,
                                               self);
}

template <PulseStreamCallback Callback>
pa_operation* ListStreams(pa_context* context, DeviceKind kind, void* self) {
  using namespace pulse_detail;
  return kind == DeviceKind::Output
             ? pa_context_get_sink_input_info_list(
                   context, &StreamAdapter<pa_sink_input_info, Callback>, self)
             : pa_context_get_source_output_info_list(
                   context, &StreamAdapter<pa_source_output_info, Callback>, self);
}

pa_operation* SetDeviceVolume(pa_context* context, DeviceKind kind, std::uint32_t index,
                              const pa_cvolume& volume, pa_context_success_cb_t done, void* self);
pa_operation* SetDeviceMute(pa_context* context, DeviceKind kind, std::uint32_t index, bool muted,
                            pa_context_success_cb_t done, void* self);
pa_operation* SetDefaultDevice(pa_context* context, DeviceKind kind, const char* name,
                               pa_context_success_cb_t done, void* self);
pa_operation* MoveStream(pa_context* context, DeviceKind kind, std::uint32_t stream,
                         std::uint32_t device);

}  // namespace sorami
