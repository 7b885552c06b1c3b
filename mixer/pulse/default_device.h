// The sound server's default sink (or source) as it is now: a connection
// over libpulse that hears every change the server announces (a new default,
// a volume or mute set elsewhere, a device removed or added, and for an input
// the programs recording) and keeps what it last announced, so reading costs
// no call to the server. When the server goes away it reconnects by itself.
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

#include "mixer/mixer_driver.h"
#include "mixer/pulse/device_requests.h"
#include "mixer/pulse/mainloop.h"
#include "mixer/pulse/outputs.h"
#include "mixer/pulse/recordings.h"
#include "mixer/reconnect_policy.h"

namespace sorami {

// A lost server is tried again at once, then after 0.2, 0.4, 0.8, 1.6 and
// every 2 s: soon, and never busy.
inline constexpr ReconnectPolicy::Timing kPulseReconnectTiming{
    .firstDelay = std::chrono::milliseconds(200), .longestDelay = std::chrono::seconds(2)};

// What the connection asks the server to announce: the sinks (or sources),
// the server (its default) and the cards (a card's change may be a jack's
// plug: its devices' ports then change); for an input, the source outputs too,
// which are the programs recording.
constexpr pa_subscription_mask_t AnnouncedEvents(DeviceKind kind) {
  return kind == DeviceKind::Output
             ? static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK |
                                                   PA_SUBSCRIPTION_MASK_SERVER |
                                                   PA_SUBSCRIPTION_MASK_CARD)
             : static_cast<pa_subscription_mask_t>(
                   PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SERVER |
                   PA_SUBSCRIPTION_MASK_CARD | PA_SUBSCRIPTION_MASK_SOURCE_OUTPUT);
}

// PipeWire's pulse server before 1.0 sometimes changes its default sink
// without announcing it, or anything else; seen on Debian 12's 0.3.65 under
// load. Told by the name it gives (`PulseAudio (on PipeWire 0.3.65)`).
bool MayMissDefaultChanges(std::string_view serverName);

class PulseDefaultDevice {
 public:
  // KIND: the default sink, or the default source; EVENTS: what it asks the
  // server to announce.
  PulseDefaultDevice(PulseMainloop& loop, DeviceKind kind, pa_subscription_mask_t events)
      : loop_(loop), kind_(kind), events_(events), outputs_(kind) {
    outputs_.OnDefaultTaken([this] { AskServer(); });
    recordings_.OnChanged([this] { Changed(); });
  }
  PulseDefaultDevice(PulseMainloop& loop, DeviceKind kind)
      : PulseDefaultDevice(loop, kind, AnnouncedEvents(kind)) {}
  ~PulseDefaultDevice();
  PulseDefaultDevice(const PulseDefaultDevice&) = delete;
  PulseDefaultDevice& operator=(const PulseDefaultDevice&) = delete;

  // CHANGED runs whenever what volume(), muted(), the device followed or the
  // recordings give has changed.
  void OnChanged(std::function<void()> changed) { changed_ = std::move(changed); }
  // Starts reaching the server; from then on a lost server is reconnected to.
  void Connect();

  DeviceKind kind() const { return kind_; }
  // Connected, and the server has said which device is its default (or that
  // it has none) and what that device holds.
  bool known() const { return connected() && serverKnown_ && deviceKnown_; }
  bool connected() const { return ready_; }
  bool hasDevice() const { return connected() && device_.has_value(); }
  // The last announced values; kept while there is no device or no server.
  std::int32_t volume() const { return volume_; }
  bool muted() const { return muted_; }
  // The default device's description, as the desktop's sound settings name
  // it; empty while there is none.
  std::string_view description() const {
    return hasDevice() ? std::string_view(device_->description) : std::string_view();
  }

  // Writes to the default device; false (the write dropped) while there is none.
  bool SetVolume(std::int32_t volume);
  bool SetMute(bool muted);

  // True while the server announces its changes. Without that (it refused
  // the subscription, or the subscription failed) nothing else brings news.
  bool subscribed() const { return connected() && subscribed_; }
  // For each poll tick. Unless subscribed, asks the server for its default
  // device and what that holds (and the recordings), at most once per
  // kUnannouncedAskInterval; the answers arrive through the loop like
  // announcements. Subscribed, asks for the default at the kDefaultRechecks
  // ticks after another device changed (see OnEvent), and, from a server that
  // may leave a new default unannounced, once per kUnreliableAskInterval.
  void AskOnPollTick();
  static constexpr std::chrono::milliseconds kUnannouncedAskInterval{250};
  static constexpr std::chrono::milliseconds kUnreliableAskInterval{2000};
  static constexpr int kDefaultRechecks = 2;

  // Every sink (or source but the monitors) of the server, kept on this connection.
  PulseOutputs& outputs() { return outputs_; }
  // Whether a program records from the default source now, and which.
  bool recording() const { return hasDevice() && recordings_.RecordsFrom(device_->index); }
  std::vector<std::string> recordingPrograms() const {
    return hasDevice() ? recordings_.ProgramsOn(device_->index) : std::vector<std::string>();
  }

  // Why the last attempt to reach the server failed, in the library's words.
  std::string_view failure() const { return failure_; }

 private:
  struct Device {
    std::uint32_t index;
    std::string name;
    std::string description;
    pa_cvolume channels;
  };

  static void OnState(pa_context* context, void* self);
  static void OnEvent(pa_context* context, pa_subscription_event_type_t type, std::uint32_t index,
                      void* self);
  static void OnServerInfo(pa_context* context, const pa_server_info* info, void* self);
  static void OnDeviceInfo(pa_context* context, const PulseDeviceInfo* info, int eol, void* self);
  static void OnFirstDevice(pa_context* context, const PulseDeviceInfo* info, int eol, void* self);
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
  void AskDeviceInfo(std::uint32_t index);
  void ListFirstDevice();
  // The device the server described is the one followed, with what it holds.
  void Follow(const PulseDeviceInfo& info);
  void NoDevice();
  // Keeps the device's values; a change is announced to OnChanged's callback.
  void UpdateValues(std::int32_t volume, bool muted);
  void Changed();
  void WatchServerDirectory();
  void UnwatchServerDirectory();
  // True when the request went out; its operation is not waited on.
  static bool RequestSent(pa_operation* operation);

  PulseMainloop& loop_;
  DeviceKind kind_;
  pa_subscription_mask_t events_;
  std::function<void()> changed_;
  pa_context* context_ = nullptr;
  bool ready_ = false;
  bool serverKnown_ = false;
  bool deviceKnown_ = false;
  bool subscribed_ = false;
  ReconnectPolicy::Clock::time_point lastAsked_{};
  // Writes sent and not yet answered: the server answers in order, so what
  // it reports meanwhile about the device written to predates them.
  int writesInFlight_ = 0;
  int defaultRechecksLeft_ = 0;   // poll ticks that still ask for the default
  bool mayMissDefaults_ = false;  // the server may change its default unannounced
  std::string defaultName_;       // the server's default device, as it last said
  std::optional<Device> device_;
  PulseOutputs outputs_;
  PulseRecordings recordings_;  // an input's; empty for an output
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
