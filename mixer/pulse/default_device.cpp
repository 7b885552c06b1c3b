#include "mixer/pulse/default_device.h"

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

PulseDefaultDevice::~PulseDefaultDevice() {
  changed_ = nullptr;  // its owner is going too: nobody to tell
  pa_mainloop_api* api = loop_.api();
  if (retry_ != nullptr) api->time_free(retry_);
  UnwatchServerDirectory();
  DropContext();
}

void PulseDefaultDevice::Connect() {
  if (context_ != nullptr) return;
  if (!wanted_) {
    wanted_ = true;
    policy_.NotYetConnected(ReconnectPolicy::Clock::now());
  }
  ready_ = serverKnown_ = deviceKnown_ = false;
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

void PulseDefaultDevice::DropContext() {
  if (context_ == nullptr) return;
  pa_context_set_state_callback(context_, nullptr, nullptr);
  pa_context_set_subscribe_callback(context_, nullptr, nullptr);
  pa_context_disconnect(context_);
  pa_context_unref(context_);
  context_ = nullptr;
  ready_ = false;
  outputs_.Disconnected();
  recordings_.Disconnected();
}

void PulseDefaultDevice::OnState(pa_context* context, void* self) {
  auto& pulse = *static_cast<PulseDefaultDevice*>(self);
  switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
      pulse.Ready();
      break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
      pulse.Lost();
      break;
    default:
      break;
  }
}

void PulseDefaultDevice::Ready() {
  ready_ = true;
  failure_.clear();
  policy_.Reconnected(ReconnectPolicy::Clock::now());
  UnwatchServerDirectory();
  writesInFlight_ = 0;
  defaultRechecksLeft_ = 0;
  pa_context_set_subscribe_callback(context_, &OnEvent, this);
  subscribed_ = RequestSent(pa_context_subscribe(context_, events_, &OnSubscribed, this));
  outputs_.Connected(context_);
  if (kind_ == DeviceKind::Input) recordings_.Connected(context_);
  AskServer();
}

void PulseDefaultDevice::OnSubscribed(pa_context* context, int success, void* self) {
  auto& pulse = *static_cast<PulseDefaultDevice*>(self);
  if (context == pulse.context_ && !success) pulse.subscribed_ = false;
}

void PulseDefaultDevice::AskOnPollTick() {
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
  // The server says whether its default is another device; the device, what it holds.
  AskServer();
  if (device_) AskDeviceInfo(device_->index);
  outputs_.Relist();
  if (kind_ == DeviceKind::Input) recordings_.Relist();
}

// The values shown stay as they were; writes are dropped until the server
// is back, and a new connection is tried after a growing wait.
void PulseDefaultDevice::Lost() {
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
  device_.reset();
  outputs_.Disconnected();
  recordings_.Disconnected();
  ScheduleRetry();
  WatchServerDirectory();
}

void PulseDefaultDevice::ScheduleRetry() {
  if (retry_ != nullptr) return;
  timeval when{};
  const auto wait = policy_.UntilAttempt(ReconnectPolicy::Clock::now());
  pa_timeval_add(
      pa_gettimeofday(&when),
      static_cast<pa_usec_t>(std::chrono::duration_cast<std::chrono::microseconds>(wait).count()));
  retry_ = loop_.api()->time_new(loop_.api(), &when, &OnRetry, this);
}

// The failed context is let go here, from the loop, not inside its own callback.
void PulseDefaultDevice::OnRetry(pa_mainloop_api* api, pa_time_event* event, const struct timeval*,
                                 void* self) {
  auto& pulse = *static_cast<PulseDefaultDevice*>(self);
  api->time_free(event);
  pulse.retry_ = nullptr;
  pulse.DropContext();
  pulse.Connect();
}

void PulseDefaultDevice::WatchServerDirectory() {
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

void PulseDefaultDevice::UnwatchServerDirectory() {
  if (directoryEvent_ != nullptr) loop_.api()->io_free(directoryEvent_);
  directoryEvent_ = nullptr;
  if (directoryWatch_ >= 0) close(directoryWatch_);
  directoryWatch_ = -1;
}

// Something appeared beside the socket: the server may be back, so the next
// attempt is made now and the waits start short again.
void PulseDefaultDevice::OnServerDirectory(pa_mainloop_api* api, pa_io_event*, int fd,
                                           pa_io_event_flags_t, void* self) {
  auto& pulse = *static_cast<PulseDefaultDevice*>(self);
  std::array<char, 4096> drained{};
  while (read(fd, drained.data(), drained.size()) > 0) {
  }
  if (pulse.ready_) return;
  pulse.policy_.Lost(ReconnectPolicy::Clock::now());
  // An attempt under way is left to finish.
  if (pulse.context_ != nullptr && PA_CONTEXT_IS_GOOD(pa_context_get_state(pulse.context_))) return;
  if (pulse.retry_ != nullptr) {
    api->time_free(pulse.retry_);
    pulse.retry_ = nullptr;
  }
  pulse.DropContext();
  pulse.Connect();
}

bool MayMissDefaultChanges(std::string_view serverName) {
  constexpr std::string_view kBefore1{"on PipeWire 0."};
  return serverName.find(kBefore1) != std::string_view::npos;
}

bool PulseDefaultDevice::RequestSent(pa_operation* operation) {
  if (operation == nullptr) return false;
  pa_operation_unref(operation);
  return true;
}

void PulseDefaultDevice::AskServer() {
  RequestSent(pa_context_get_server_info(context_, &OnServerInfo, this));
}

void PulseDefaultDevice::AskDeviceInfo(std::uint32_t index) {
  RequestSent(AskDevice<&OnDeviceInfo>(context_, kind_, index, this));
}

void PulseDefaultDevice::ListFirstDevice() {
  RequestSent(ListDevices<&OnFirstDevice>(context_, kind_, this));
}

void PulseDefaultDevice::OnEvent(pa_context*, pa_subscription_event_type_t type,
                                 std::uint32_t index, void* self) {
  auto& pulse = *static_cast<PulseDefaultDevice*>(self);
  const unsigned facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
  const unsigned kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
  if (facility == PA_SUBSCRIPTION_EVENT_SERVER) {
    pulse.AskServer();  // the default may have changed
    return;
  }
  if (facility == PA_SUBSCRIPTION_EVENT_CARD) {
    pulse.outputs_.Relist();  // which of its devices' ports are plugged in
    return;
  }
  if (facility == PA_SUBSCRIPTION_EVENT_SOURCE_OUTPUT) {
    pulse.recordings_.StreamEvent(type, index);
    return;
  }
  if (facility != DeviceFacility(pulse.kind_)) return;
  const bool ours = pulse.device_ && pulse.device_->index == index;
  pulse.outputs_.DeviceEvent(type, index, ours);
  if (kind == PA_SUBSCRIPTION_EVENT_REMOVE && ours) {
    // Keep showing what it last held; the server names its new default.
    pulse.device_.reset();
    pulse.AskServer();
  } else if (kind == PA_SUBSCRIPTION_EVENT_NEW && !pulse.device_) {
    pulse.AskServer();
  } else if (kind == PA_SUBSCRIPTION_EVENT_CHANGE && ours) {
    pulse.AskDeviceInfo(index);
  } else if (kind == PA_SUBSCRIPTION_EVENT_CHANGE) {
    // PipeWire's pulse server (0.3) does not always announce a new default,
    // but it does announce the devices it changes with it, perhaps before it
    // names the new one: another device's change asks now and at the next ticks.
    pulse.AskServer();
    pulse.defaultRechecksLeft_ = kDefaultRechecks;
  }
}

void PulseDefaultDevice::OnServerInfo(pa_context* context, const pa_server_info* info, void* self) {
  auto& pulse = *static_cast<PulseDefaultDevice*>(self);
  if (info == nullptr || context != pulse.context_) return;
  pulse.serverKnown_ = true;
  pulse.mayMissDefaults_ =
      MayMissDefaultChanges(info->server_name != nullptr ? info->server_name : "");
  pulse.defaultName_ = DefaultDeviceName(pulse.kind_, *info);
  pulse.outputs_.SetDefault(pulse.defaultName_);
  if (pulse.device_ && pulse.device_->name == pulse.defaultName_) {
    pulse.deviceKnown_ = true;
    return;
  }
  if (pulse.defaultName_.empty() || !RequestSent(AskDevice<&OnDeviceInfo>(
                                        context, pulse.kind_, pulse.defaultName_.c_str(), self))) {
    pulse.ListFirstDevice();
  }
}

void PulseDefaultDevice::OnDeviceInfo(pa_context* context, const PulseDeviceInfo* info, int eol,
                                      void* self) {
  auto& pulse = *static_cast<PulseDefaultDevice*>(self);
  if (context != pulse.context_) return;
  if (eol < 0) {
    // The named default is not there (yet): any device that is serves until
    // the server names another.
    pulse.ListFirstDevice();
    return;
  }
  if (info == nullptr) return;
  pulse.outputs_.Update(*info);
  const bool isDefault = pulse.defaultName_ == info->name;
  const bool ours = pulse.device_ && pulse.device_->index == info->index;
  if (isDefault || ours) pulse.Follow(*info);
}

void PulseDefaultDevice::OnFirstDevice(pa_context* context, const PulseDeviceInfo* info, int eol,
                                       void* self) {
  auto& pulse = *static_cast<PulseDefaultDevice*>(self);
  if (context != pulse.context_) return;
  if (eol != 0) {
    if (!pulse.device_) pulse.NoDevice();
    return;
  }
  if (info == nullptr) return;
  pulse.outputs_.Update(*info);
  if (!pulse.device_ || pulse.defaultName_ == info->name) pulse.Follow(*info);
}

void PulseDefaultDevice::Follow(const PulseDeviceInfo& info) {
  if (!device_ || device_->index != info.index) {
    device_.emplace(Device{info.index, info.name, {}, info.volume});
    outputs_.Following(info.index);
    // Another device: its name, and for an input whether anything records from it.
    Changed();
  } else if (writesInFlight_ > 0) {
    // Older than the widget's own writes: it shows those already, and the
    // announcement or the ask after them brings what the device holds.
    deviceKnown_ = true;
    return;
  } else {
    device_->channels = info.volume;
  }
  // A device's description may change (the desktop renames it) as it stays.
  device_->description = info.description != nullptr ? info.description : "";
  deviceKnown_ = true;
  UpdateValues(MasterVolume(info.volume), info.muted);
}

void PulseDefaultDevice::NoDevice() {
  if (device_) Changed();
  device_.reset();
  outputs_.Following(PA_INVALID_INDEX);
  deviceKnown_ = true;
}

void PulseDefaultDevice::UpdateValues(std::int32_t volume, bool muted) {
  if (volume == volume_ && muted == muted_) return;
  volume_ = volume;
  muted_ = muted;
  Changed();
}

void PulseDefaultDevice::Changed() {
  if (changed_) changed_();
}

bool PulseDefaultDevice::SetVolume(std::int32_t volume) {
  if (!hasDevice()) return false;
  const pa_cvolume scaled = ScaledTo(device_->channels, volume);
  if (!RequestSent(SetDeviceVolume(context_, kind_, device_->index, scaled, &OnWritten, this))) {
    return false;
  }
  ++writesInFlight_;
  // What the server will announce; a poll before it does shows it already.
  device_->channels = scaled;
  volume_ = MasterVolume(scaled);
  return true;
}

bool PulseDefaultDevice::SetMute(bool muted) {
  if (!hasDevice()) return false;
  if (!RequestSent(SetDeviceMute(context_, kind_, device_->index, muted, &OnWritten, this))) {
    return false;
  }
  ++writesInFlight_;
  muted_ = muted;
  return true;
}

void PulseDefaultDevice::OnWritten(pa_context* context, int, void* self) {
  auto& pulse = *static_cast<PulseDefaultDevice*>(self);
  if (context == pulse.context_ && pulse.writesInFlight_ > 0) --pulse.writesInFlight_;
}

}  // namespace sorami
