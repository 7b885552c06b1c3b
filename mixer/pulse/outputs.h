// The server's sinks as the desktop's outputs: kept from what the server
// announces on the default sink's connection, so that listing them asks the
// server nothing, and a new default asked for as the desktop's own sound
// settings do it (the default sink, then the programs' streams that played to
// the old default moved to it; a module's own streams and a program routed
// elsewhere stay).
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

namespace sorami {

// Whether a stream moves with a new default: a program's stream that played to
// OLD_DEFAULT (the sink's index), not a module's own.
bool FollowsTheDefault(const pa_sink_input_info& stream, std::uint32_t oldDefault);

// Whether the sink can play now: its active port does not say that nothing
// is plugged in.
bool SinkPlayable(const pa_sink_info& info);

class PulseOutputs final : public OutputChoice {
 public:
  // The connection is ready and subscribed: the sinks are listed anew.
  void Connected(pa_context* context);
  // The connection is gone: nothing is listed until the next one.
  void Disconnected();
  // The subscription's word on a sink. A change of a sink whose info is
  // asked for anyway (the default's) is left to that answer (Update).
  void SinkEvent(pa_subscription_event_type_t kind, std::uint32_t index, bool askedAnyway);
  // What the server said about a sink, whoever asked.
  void Update(const pa_sink_info& info);
  // Lists the sinks anew, dropping those gone: for a connection whose
  // subscription failed, which hears of no sink coming or going.
  void Relist();
  // The server's default sink as it last said; empty for none.
  void SetDefault(std::string_view name) { default_ = name; }
  // TAKEN runs when the server has made a chosen output its default.
  void OnDefaultTaken(std::function<void()> taken) { defaultTaken_ = std::move(taken); }

  std::span<const OutputDevice> Outputs() const override { return outputs_; }
  std::string_view DefaultOutput() const override { return default_; }
  bool CanChoose() const override { return context_ != nullptr; }
  bool MakeDefault(std::string_view id) override;

 private:
  static void OnSink(pa_context* context, const pa_sink_info* info, int eol, void* self);
  static void OnListed(pa_context* context, const pa_sink_info* info, int eol, void* self);
  static void OnDefaultSet(pa_context* context, int success, void* self);
  static void OnStream(pa_context* context, const pa_sink_input_info* info, int eol, void* self);
  // Where the sink of INDEX is listed, or where it would go.
  std::size_t Place(std::uint32_t index) const;
  std::size_t Find(std::string_view name) const;

  pa_context* context_ = nullptr;
  std::vector<OutputDevice> outputs_;   // in the server's order: by index
  std::vector<std::uint32_t> indices_;  // parallel to outputs_
  std::string default_;
  bool listing_ = false;
  bool relistAfter_ = false;           // news came during the listing: list again after it
  std::vector<std::uint32_t> listed_;  // the sinks the listing under way has named
  std::string chosen_;  // the sink last asked to be the default: the streams move to it
  std::uint32_t movedFrom_ = PA_INVALID_INDEX;  // the default when it was asked: streams leave it
  std::function<void()> defaultTaken_;
};

}  // namespace sorami
