#include "mixer/pulse/default_sink.h"

#include <pulse/error.h>
#include <pulse/timeval.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <utility>

#include "mixer/pulse/server_socket.h"
#include "mixer/pulse/volume.h"

namespace sorami {

namespace {

constexpr const char* kClientName = "sorami";

bool IsDirectory(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string Parent(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace

PulseDefaultSink::~PulseDefaultSink() {
  pa_mainloop_api* api = loop_.api();
  if (retry_ != nullptr) api->time_free(retry_);
  UnwatchServerDirectory();
  DropContext();
}

void PulseDefaultSink::Connect() {
  if (context_ != nullptr) return;
  if (!wanted_) {
    wanted_ = true;
    policy_.NotYetConnected(ReconnectPolicy::Clock::now());
  }
  ready_ = serverKnown_ = sinkKnown_ = false;
  context_ = pa_context_new(loop_.api(), kClientName);
  if (context_ == nullptr) {
    failure_ = "the client library could not make a connection";
    ScheduleRetry();
    return;
  }
  pa_context_set_state_callback(context_, &OnState, this);
  // Never start a server behind the session's back: its own start is awaited.
  if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) Lost();
}

void PulseDefaultSink::DropContext() {
  if (context_ == nullptr) return;
  pa_context_set_state_callback(context_, nullptr, nullptr);
  pa_context_set_subscribe_callback(context_, nullptr, nullptr);
  pa_context_disconnect(context_);
  pa_context_unref(context_);
  context_ = nullptr;
  ready_ = false;
  outputs_.Disconnected();
}

void PulseDefaultSink::OnState(pa_context* context, void* self) {
  auto& sink = *static_cast<PulseDefaultSink*>(self);
  switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
      sink.Ready();
      break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
      sink.Lost();
      break;
    default:
      break;
  }
}

void PulseDefaultSink::Ready() {
  ready_ = true;
  failure_.clear();
  policy_.Reconnected(ReconnectPolicy::Clock::now());
  UnwatchServerDirectory();
  writesInFlight_ = 0;
  defaultRechecksLeft_ = 0;
  pa_context_set_subscribe_callback(context_, &OnEvent, this);
  subscribed_ = RequestSent(pa_context_subscribe(context_, events_, &OnSubscribed, this));
  outputs_.Connected(context_);
  AskServer();
}

void PulseDefaultSink::OnSubscribed(pa_context* context, int success, void* self) {
  auto& sink = *static_cast<PulseDefaultSink*>(self);
  if (context == sink.context_ && !success) sink.subscribed_ = false;
}

void PulseDefaultSink::AskOnPollTick() {
  if (!connected()) return;
  const auto now = ReconnectPolicy::Clock::now();
  if (subscribed_) {
    if (defaultRechecksLeft_ > 0) {
      --defaultRechecksLeft_;
      AskServer();
    } else if (mayMissDefaults_ && now - lastAsked_ >= kUnreliableAskInterval) {
      lastAsked_ = now;
      AskServer();
    }
    return;
  }
  if (now - lastAsked_ < kUnannouncedAskInterval) return;
  lastAsked_ = now;
  // The server says whether its default is another sink; the sink, what it holds.
  AskServer();
  if (sink_) AskSink(sink_->index);
  outputs_.Relist();
}

// The values shown stay as they were; writes are dropped until the server
// is back, and a new connection is tried after a growing wait.
void PulseDefaultSink::Lost() {
  if (context_ != nullptr) {
    const int error = pa_context_errno(context_);
    failure_ = error != 0 ? pa_strerror(error) : "the connection ended";
  }
  if (retry_ != nullptr) return;  // this failure is taken in already
  // A connection that worked is tried again at once; a failed attempt waits longer.
  const auto now = ReconnectPolicy::Clock::now();
  if (ready_) {
    policy_.Lost(now);
  } else {
    policy_.AttemptFailed(now);
  }
  ready_ = false;
  subscribed_ = false;
  sink_.reset();
  outputs_.Disconnected();
  ScheduleRetry();
  WatchServerDirectory();
}

void PulseDefaultSink::ScheduleRetry() {
  if (retry_ != nullptr) return;
  timeval when{};
  const auto wait = policy_.UntilAttempt(ReconnectPolicy::Clock::now());
  pa_timeval_add(
      pa_gettimeofday(&when),
      static_cast<pa_usec_t>(std::chrono::duration_cast<std::chrono::microseconds>(wait).count()));
  retry_ = loop_.api()->time_new(loop_.api(), &when, &OnRetry, this);
}

// The failed context is let go here, from the loop, not inside its own callback.
void PulseDefaultSink::OnRetry(pa_mainloop_api* api, pa_time_event* event, const struct timeval*,
                               void* self) {
  auto& sink = *static_cast<PulseDefaultSink*>(self);
  api->time_free(event);
  sink.retry_ = nullptr;
  sink.DropContext();
  sink.Connect();
}

void PulseDefaultSink::WatchServerDirectory() {
  if (directoryWatch_ >= 0) return;
  const std::string socket = PulseServerSocket();
  if (socket.empty()) return;
  std::string directory = Parent(socket);
  // A server that never ran here may not have made its directory yet.
  if (!IsDirectory(directory)) directory = Parent(directory);
  const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) return;
  if (inotify_add_watch(fd, directory.c_str(), IN_CREATE | IN_MOVED_TO) < 0) {
    close(fd);
    return;
  }
  directoryWatch_ = fd;
  directoryEvent_ =
      loop_.api()->io_new(loop_.api(), fd, PA_IO_EVENT_INPUT, &OnServerDirectory, this);
}

void PulseDefaultSink::UnwatchServerDirectory() {
  if (directoryEvent_ != nullptr) loop_.api()->io_free(directoryEvent_);
  directoryEvent_ = nullptr;
  if (directoryWatch_ >= 0) close(directoryWatch_);
  directoryWatch_ = -1;
}

// Something appeared beside the socket: the server may be back, so the next
// attempt is made now and the waits start short again.
void PulseDefaultSink::OnServerDirectory(pa_mainloop_api* api, pa_io_event*, int fd,
                                         pa_io_event_flags_t, void* self) {
  auto& sink = *static_cast<PulseDefaultSink*>(self);
  std::array<char, 4096> drained{};
  while (read(fd, drained.data(), drained.size()) > 0) {
  }
  if (sink.ready_) return;
  sink.policy_.Lost(ReconnectPolicy::Clock::now());
  // An attempt under way is left to finish.
  if (sink.context_ != nullptr && PA_CONTEXT_IS_GOOD(pa_context_get_state(sink.context_))) return;
  if (sink.retry_ != nullptr) {
    api->time_free(sink.retry_);
    sink.retry_ = nullptr;
  }
  sink.DropContext();
  sink.Connect();
}

bool MayMissDefaultChanges(std::string_view serverName) {
  constexpr std::string_view kBefore1{"on PipeWire 0."};
  return serverName.find(kBefore1) != std::string_view::npos;
}

bool PulseDefaultSink::RequestSent(pa_operation* operation) {
  if (operation == nullptr) return false;
  pa_operation_unref(operation);
  return true;
}

void PulseDefaultSink::AskServer() {
  RequestSent(pa_context_get_server_info(context_, &OnServerInfo, this));
}

void PulseDefaultSink::AskSink(std::uint32_t index) {
  RequestSent(pa_context_get_sink_info_by_index(context_, index, &OnSinkInfo, this));
}

void PulseDefaultSink::OnEvent(pa_context*, pa_subscription_event_type_t type, std::uint32_t index,
                               void* self) {
  auto& sink = *static_cast<PulseDefaultSink*>(self);
  const unsigned facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
  const unsigned kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
  if (facility == PA_SUBSCRIPTION_EVENT_SERVER) {
    sink.AskServer();  // the default may have changed
    return;
  }
  if (facility == PA_SUBSCRIPTION_EVENT_CARD) {
    sink.outputs_.Relist();  // which of its sinks' ports are plugged in
    return;
  }
  if (facility != PA_SUBSCRIPTION_EVENT_SINK) return;
  const bool ours = sink.sink_ && sink.sink_->index == index;
  sink.outputs_.SinkEvent(type, index, ours);
  if (kind == PA_SUBSCRIPTION_EVENT_REMOVE && ours) {
    // Keep showing what it last held; the server names its new default.
    sink.sink_.reset();
    sink.AskServer();
  } else if (kind == PA_SUBSCRIPTION_EVENT_NEW && !sink.sink_) {
    sink.AskServer();
  } else if (kind == PA_SUBSCRIPTION_EVENT_CHANGE && ours) {
    sink.AskSink(index);
  } else if (kind == PA_SUBSCRIPTION_EVENT_CHANGE) {
    // PipeWire's pulse server (0.3) does not always announce a new default,
    // but it does announce the sinks it changes with it, perhaps before it
    // names the new one: another sink's change asks now and at the next ticks.
    sink.AskServer();
    sink.defaultRechecksLeft_ = kDefaultRechecks;
  }
}

void PulseDefaultSink::OnServerInfo(pa_context* context, const pa_server_info* info, void* self) {
  auto& sink = *static_cast<PulseDefaultSink*>(self);
  if (info == nullptr || context != sink.context_) return;
  sink.serverKnown_ = true;
  sink.mayMissDefaults_ =
      MayMissDefaultChanges(info->server_name != nullptr ? info->server_name : "");
  sink.defaultName_ = info->default_sink_name != nullptr ? info->default_sink_name : "";
  sink.outputs_.SetDefault(sink.defaultName_);
  if (sink.sink_ && sink.sink_->name == sink.defaultName_) {
    sink.sinkKnown_ = true;
    return;
  }
  if (sink.defaultName_.empty() || !RequestSent(pa_context_get_sink_info_by_name(
                                       context, sink.defaultName_.c_str(), &OnSinkInfo, self))) {
    RequestSent(pa_context_get_sink_info_list(context, &OnFirstSink, self));
  }
}

void PulseDefaultSink::OnSinkInfo(pa_context* context, const pa_sink_info* info, int eol,
                                  void* self) {
  auto& sink = *static_cast<PulseDefaultSink*>(self);
  if (context != sink.context_) return;
  if (eol < 0) {
    // The named default is not there (yet): any sink that is serves until
    // the server names another.
    RequestSent(pa_context_get_sink_info_list(context, &OnFirstSink, self));
    return;
  }
  if (info == nullptr) return;
  sink.outputs_.Update(*info);
  const bool isDefault = sink.defaultName_ == info->name;
  const bool ours = sink.sink_ && sink.sink_->index == info->index;
  if (isDefault || ours) sink.FollowSink(*info);
}

void PulseDefaultSink::OnFirstSink(pa_context* context, const pa_sink_info* info, int eol,
                                   void* self) {
  auto& sink = *static_cast<PulseDefaultSink*>(self);
  if (context != sink.context_) return;
  if (eol != 0) {
    if (!sink.sink_) sink.NoSink();
    return;
  }
  if (info == nullptr) return;
  sink.outputs_.Update(*info);
  if (!sink.sink_ || sink.defaultName_ == info->name) sink.FollowSink(*info);
}

void PulseDefaultSink::FollowSink(const pa_sink_info& info) {
  if (!sink_ || sink_->index != info.index) {
    sink_.emplace(Sink{info.index, info.name, {}, info.volume});
  } else if (writesInFlight_ > 0) {
    // Older than the widget's own writes: it shows those already, and the
    // announcement or the ask after them brings what the sink holds.
    sinkKnown_ = true;
    return;
  } else {
    sink_->channels = info.volume;
  }
  // A sink's description may change (the desktop renames it) as it stays.
  sink_->description = info.description != nullptr ? info.description : "";
  sinkKnown_ = true;
  UpdateValues(MasterVolume(info.volume), info.mute != 0);
}

void PulseDefaultSink::NoSink() {
  sink_.reset();
  sinkKnown_ = true;
}

void PulseDefaultSink::UpdateValues(std::int32_t volume, bool muted) {
  if (volume == volume_ && muted == muted_) return;
  volume_ = volume;
  muted_ = muted;
  if (changed_) changed_();
}

bool PulseDefaultSink::SetVolume(std::int32_t volume) {
  if (!hasSink()) return false;
  const pa_cvolume scaled = ScaledTo(sink_->channels, volume);
  if (!RequestSent(
          pa_context_set_sink_volume_by_index(context_, sink_->index, &scaled, &OnWritten, this))) {
    return false;
  }
  ++writesInFlight_;
  // What the server will announce; a poll before it does shows it already.
  sink_->channels = scaled;
  volume_ = MasterVolume(scaled);
  return true;
}

bool PulseDefaultSink::SetMute(bool muted) {
  if (!hasSink()) return false;
  if (!RequestSent(pa_context_set_sink_mute_by_index(context_, sink_->index, muted ? 1 : 0,
                                                     &OnWritten, this))) {
    return false;
  }
  ++writesInFlight_;
  muted_ = muted;
  return true;
}

void PulseDefaultSink::OnWritten(pa_context* context, int, void* self) {
  auto& sink = *static_cast<PulseDefaultSink*>(self);
  if (context == sink.context_ && sink.writesInFlight_ > 0) --sink.writesInFlight_;
}

}  // namespace sorami
