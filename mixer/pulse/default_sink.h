// The sound server's default sink as it is now: a connection over libpulse
// that hears every change the server announces (a new default, a volume or
// mute set elsewhere, a sink removed or added) and keeps what it last
// announced, so reading costs no call to the server. When the server goes
// away it reconnects by itself.
#pragma once

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/subscribe.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "mixer/pulse/mainloop.h"
#include "mixer/pulse/outputs.h"
#include "mixer/reconnect_policy.h"

namespace sorami {

// A lost server is tried again at once, then after 0.2, 0.4, 0.8, 1.6 and
// every 2 s: soon, and never busy.
inline constexpr ReconnectPolicy::Timing kPulseReconnectTiming{
    .firstDelay = std::chrono::milliseconds(200), .longestDelay = std::chrono::seconds(2)};

// What the connection asks the server to announce: the sinks, the server (its
// default) and the cards (a card's change may be a jack's plug: its sinks'
// ports then change).
inline constexpr pa_subscription_mask_t kAnnouncedEvents = static_cast<pa_subscription_mask_t>(
    PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER | PA_SUBSCRIPTION_MASK_CARD);

// PipeWire's pulse server before 1.0 sometimes changes its default sink
// without announcing it, or anything else; seen on Debian 12's 0.3.65 under
// load. Told by the name it gives (`PulseAudio (on PipeWire 0.3.65)`).
bool MayMissDefaultChanges(std::string_view serverName);

class PulseDefaultSink {
 public:
  explicit PulseDefaultSink(PulseMainloop& loop, pa_subscription_mask_t events = kAnnouncedEvents)
      : loop_(loop), events_(events) {
    outputs_.OnDefaultTaken([this] { AskServer(); });
  }
  ~PulseDefaultSink();
  PulseDefaultSink(const PulseDefaultSink&) = delete;
  PulseDefaultSink& operator=(const PulseDefaultSink&) = delete;

  // CHANGED runs whenever what volume() or muted() give has changed.
  void OnChanged(std::function<void()> changed) { changed_ = std::move(changed); }
  // Starts reaching the server; from then on a lost server is reconnected to.
  void Connect();

  // Connected, and the server has said which sink is its default (or that it
  // has none) and what that sink holds.
  bool known() const { return connected() && serverKnown_ && sinkKnown_; }
  bool connected() const { return ready_; }
  bool hasSink() const { return connected() && sink_.has_value(); }
  // The last announced values; kept while there is no sink or no server.
  std::int32_t volume() const { return volume_; }
  bool muted() const { return muted_; }
  // The default sink's description, as the desktop's sound settings name it;
  // empty while there is none.
  std::string_view description() const {
    return hasSink() ? std::string_view(sink_->description) : std::string_view();
  }

  // Writes to the default sink; false (the write dropped) while there is none.
  bool SetVolume(std::int32_t volume);
  bool SetMute(bool muted);

  // True while the server announces its changes. Without that (it refused
  // the subscription, or the subscription failed) nothing else brings news.
  bool subscribed() const { return connected() && subscribed_; }
  // For each poll tick. Unless subscribed, asks the server for its default
  // sink and what that holds, at most once per kUnannouncedAskInterval; the
  // answers arrive through the loop like announcements. Subscribed, asks for
  // the default at the kDefaultRechecks ticks after another sink changed (see
  // OnEvent), and, from a server that may leave a new default unannounced,
  // once per kUnreliableAskInterval.
  void AskOnPollTick();
  static constexpr std::chrono::milliseconds kUnannouncedAskInterval{250};
  static constexpr std::chrono::milliseconds kUnreliableAskInterval{2000};
  static constexpr int kDefaultRechecks = 2;

  // Every sink of the server, kept on this connection.
  PulseOutputs& outputs() { return outputs_; }

  // Why the last attempt to reach the server failed, in the library's words.
  std::string_view failure() const { return failure_; }

 private:
  struct Sink {
    std::uint32_t index;
    std::string name;
    std::string description;
    pa_cvolume channels;
  };

  static void OnState(pa_context* context, void* self);
  static void OnEvent(pa_context* context, pa_subscription_event_type_t type, std::uint32_t index,
                      void* self);
  static void OnServerInfo(pa_context* context, const pa_server_info* info, void* self);
  static void OnSinkInfo(pa_context* context, const pa_sink_info* info, int eol, void* self);
  static void OnFirstSink(pa_context* context, const pa_sink_info* info, int eol, void* self);
  static void OnSubscribed(pa_context* context, int success, void* self);
  static void OnWritten(pa_context* context, int success, void* self);
  static void OnRetry(pa_mainloop_api* api, pa_time_event* event, const struct timeval* when,
                      void* self);
  static void OnServerDirectory(pa_mainloop_api* api, pa_io_event* event, int fd,
                                pa_io_event_flags_t flags, void* self);

  void Ready();
  void Lost();
  void ScheduleRetry();
  void DropContext();
  void AskServer();
  void AskSink(std::uint32_t index);
  // The sink the server described is the one followed, with what it holds.
  void FollowSink(const pa_sink_info& info);
  void NoSink();
  // Keeps the sink's values; a change is announced to OnChanged's callback.
  void UpdateValues(std::int32_t volume, bool muted);
  void WatchServerDirectory();
  void UnwatchServerDirectory();
  // True when the request went out; its operation is not waited on.
  static bool RequestSent(pa_operation* operation);

  PulseMainloop& loop_;
  pa_subscription_mask_t events_;
  std::function<void()> changed_;
  pa_context* context_ = nullptr;
  bool ready_ = false;
  bool serverKnown_ = false;
  bool sinkKnown_ = false;
  bool subscribed_ = false;
  ReconnectPolicy::Clock::time_point lastAsked_{};
  // Writes sent and not yet answered: the server answers in order, so what
  // it reports meanwhile about the sink written to predates them.
  int writesInFlight_ = 0;
  int defaultRechecksLeft_ = 0;   // poll ticks that still ask for the default
  bool mayMissDefaults_ = false;  // the server may change its default unannounced
  std::string defaultName_;       // the server's default sink, as it last said
  std::optional<Sink> sink_;
  PulseOutputs outputs_;
  std::int32_t volume_ = 0;
  bool muted_ = false;
  std::string failure_;
  bool wanted_ = false;  // Connect was called: from then on, always reconnect
  ReconnectPolicy policy_{kPulseReconnectTiming};
  pa_time_event* retry_ = nullptr;
  // While the server is away, the directory of its socket is watched, so
  // that its return is noticed at once rather than at the next attempt.
  int directoryWatch_ = -1;
  pa_io_event* directoryEvent_ = nullptr;
};

}  // namespace sorami
