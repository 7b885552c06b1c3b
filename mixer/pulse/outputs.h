// The server's sinks as the desktop's outputs, or its sources as the inputs
// (never a sink's monitor): kept from what the server announces on the
// default device's connection, so that listing them asks the server nothing,
// and a new default asked for as the desktop's own sound settings do it (the
// default device, then the programs' streams that played to, or recorded
// from, the old default moved to it; a module's own streams and a program
// routed elsewhere stay).
#pragma once

#include <pulse/context.h>
#include <pulse/introspect.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mixer/mixer_driver.h"
#include "mixer/pulse/device_requests.h"
#include "mixer/pulse/listing_round.h"

namespace sorami {

// Whether a stream moves with a new default: a program's stream on
// OLD_DEFAULT (the device's index), not a module's own.
bool FollowsTheDefault(const PulseStreamInfo& stream, std::uint32_t oldDefault);

class PulseOutputs final : public OutputChoice {
 public:
  explicit PulseOutputs(DeviceKind kind = DeviceKind::Output) : kind_(kind) {}

  // The connection is ready and subscribed: the devices are listed anew.
  void Connected(pa_context* context);
  // The connection is gone: nothing is listed until the next one.
  void Disconnected();
  // The subscription's word on a device. A change of a device whose info is
  // asked for anyway (the default's) is left to that answer (Update).
  void DeviceEvent(pa_subscription_event_type_t kind, std::uint32_t index, bool askedAnyway);
  // What the server said about a device, whoever asked.
  void Update(const PulseDeviceInfo& info);
  // Lists the devices anew, dropping those gone: for a connection whose
  // subscription failed, which hears of no device coming or going.
  void Relist();
  // The server's default device as it last said; empty for none.
  void SetDefault(std::string_view name) { default_ = name; }
  // The index of the device the widget follows now (PA_INVALID_INDEX: none):
  // the streams on it move with a choice even when it is not listed (the
  // server may make a sink's monitor its default input).
  void Following(std::uint32_t index) { following_ = index; }
  // TAKEN runs when the server has made a chosen output its default.
  void OnDefaultTaken(std::function<void()> taken) { defaultTaken_ = std::move(taken); }

  std::span<const OutputDevice> Outputs() const override { return outputs_; }
  std::string_view DefaultOutput() const override { return default_; }
  bool CanChoose() const override { return context_ != nullptr; }
  bool MakeDefault(std::string_view id) override;

 private:
  static void OnDevice(pa_context* context, const PulseDeviceInfo* info, int eol, void* self);
  static void OnListed(pa_context* context, const PulseDeviceInfo* info, int eol, void* self);
  static void OnDefaultSet(pa_context* context, int success, void* self);
  static void OnStream(pa_context* context, const PulseStreamInfo* info, int eol, void* self);
  void Remove(std::uint32_t index);
  // Where the device of INDEX is listed, or where it would go.
  std::size_t Place(std::uint32_t index) const;
  std::size_t Find(std::string_view name) const;

  DeviceKind kind_;
  pa_context* context_ = nullptr;
  std::vector<OutputDevice> outputs_;   // in the server's order: by index
  std::vector<std::uint32_t> indices_;  // parallel to outputs_
  std::string default_;
  ListingRound round_;
  std::uint32_t following_ = PA_INVALID_INDEX;
  std::string chosen_;  // the device last asked to be the default: the streams move to it
  std::uint32_t movedFrom_ = PA_INVALID_INDEX;  // the default when it was asked: streams leave it
  std::function<void()> defaultTaken_;
};

}  // namespace sorami
