// The programs recording from the server's sources: its source outputs, kept
// from what the server announces on the default input's connection, so that
// asking whether anything records costs no call to the server.
#pragma once

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/subscribe.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "mixer/pulse/listing_round.h"

namespace sorami {

// Whether a source output is a program recording now: not a level meter's
// peak detection (a mixer's, or this widget's own), not a module's own stream
// (a remap, an echo canceller, a loopback: they have no client), not corked.
bool IsRecording(const pa_source_output_info& stream);
// The program's name as the system gives it: application.name, else
// application.process.binary, else the stream's own name.
const char* RecordingProgram(const pa_source_output_info& stream);

class PulseRecordings {
 public:
  // CHANGED runs whenever the set of recordings (or where one records from) changed.
  void OnChanged(std::function<void()> changed) { changed_ = std::move(changed); }
  // The connection is ready and subscribed: the source outputs are listed anew.
  void Connected(pa_context* context);
  // The connection is gone: nothing records, as far as anyone knows.
  void Disconnected();
  // The subscription's word on a source output.
  void StreamEvent(pa_subscription_event_type_t kind, std::uint32_t index);
  // Lists them anew, dropping those gone: for a connection whose
  // subscription failed.
  void Relist();

  // Whether a program records from the source of index SOURCE.
  bool RecordsFrom(std::uint32_t source) const;
  // Their names, in the server's order.
  std::vector<std::string> ProgramsOn(std::uint32_t source) const;

 private:
  struct Recording {
    std::uint32_t index;
    std::uint32_t source;
    std::string program;
  };

  static void OnStream(pa_context* context, const pa_source_output_info* info, int eol, void* self);
  static void OnListed(pa_context* context, const pa_source_output_info* info, int eol, void* self);
  // What the server said about a source output: kept, updated or dropped.
  void Take(const pa_source_output_info& info);
  void Remove(std::uint32_t index);
  void Changed();

  pa_context* context_ = nullptr;
  std::vector<Recording> recordings_;  // by index: the server's order
  ListingRound round_;
  std::function<void()> changed_;
};

}  // namespace sorami
