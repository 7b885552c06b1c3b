/*
 * Uses ownership of an X selection both as the sign that a microphone widget runs and as the
 * address for closing it. In the microphone's process, Claim takes the selection with a window of
 * its own, and CloseOn, which needs a successful Claim first, has Wake watch that window for a
 * close message. In the output's process, XMicrophoneWidget looks up the owner, spawns this
 * executable again when there is none, and sends the owner that message to close it. The list of
 * children serves reaping alone, so a widget started by another process counts as running too.
 */
#include "shell/linux/microphone_widget.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/Xlib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/pidfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "core/widget_kind.h"
#include "platform/linux/user_files.h"
#include "shell/beside_place.h"
#include "shell/linux/x11.h"

extern char** environ;

namespace sorami {

namespace {

// What the child starts with: this environment, with the opener's place in
// place of any SORAMI_BESIDE it had.
std::vector<std::string> ChildEnvironment(PixelPoint beside) {
  // With the equals sign only the whole name matches: SORAMI_BESIDE=1 is dropped,
  // SORAMI_BESIDE_X=1 is kept.
  const std::string prefix = std::string(kBesideVariable) + "=";
  std::vector<std::string> variables;
  for (char** variable = environ; variable != nullptr && *variable != nullptr; ++variable) {
    if (std::string_view(*variable).substr(0, prefix.size()) != prefix) {
      variables.emplace_back(*variable);
    }
  }
  variables.push_back(prefix + BesidePlaceText(beside));
  return variables;
}

// The null-terminated array that posix_spawn expects. It borrows the strings' buffers, so they
// must stay alive and unchanged until the spawn returns.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  pointers.reserve(strings.size() + 1);
  for (std::string& text : strings) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

class SpawnSetUp {
 public:
  SpawnSetUp() {
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attributes_);
    // Only the standard streams: the display, the sound server and the
    // widget's own pipes are this process's.
    posix_spawn_file_actions_addclosefrom_np(&actions_, 3);
    // A blocked or ignored signal stays so across exec, so the child is given an empty mask and
    // the default actions for these two.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    posix_spawnattr_setsigmask(&attributes_, &none);
    posix_spawnattr_setsigdefault(&attributes_, &defaults);
    // Without these flags posix_spawn ignores both signal sets.
    posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  ~SpawnSetUp() {
    posix_spawnattr_destroy(&attributes_);
    posix_spawn_file_actions_destroy(&actions_);
  }
  SpawnSetUp(const SpawnSetUp&) = delete;
  SpawnSetUp& operator=(const SpawnSetUp&) = delete;

  const posix_spawn_file_actions_t* actions() const { return &actions_; }
  const posix_spawnattr_t* attributes() const { return &attributes_; }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
};

}  // namespace

static_assert(std::is_same_v<Window, XWindowId> && std::is_same_v<Atom, XAtomId>);

std::string MicrophoneSelectionName(Display* display) {
  return "SORAMI_MICROPHONE_S" + std::to_string(DefaultScreen(display));
}

// Leaves the wait set before the descriptor closes. Closing the connection destroys the window,
// which frees the selection.
MicrophoneClaim::~MicrophoneClaim() {
  if (waits_ != nullptr) waits_->Remove(*this);
  if (display_ != nullptr) XCloseDisplay(display_);
}

// The members are set only on success, so a non-null display_ means that the selection was taken;
// a repeated call then returns at once.
MicrophoneClaim::Result MicrophoneClaim::Claim() {
  if (display_ != nullptr) return Result::Claimed;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return Result::NoDisplay;
  const std::string name = MicrophoneSelectionName(display);
  // Interned before the grab, so the server is not held during this round trip.
  char* names[] = {const_cast<char*>(name.c_str()), const_cast<char*>("WM_PROTOCOLS"),
                   const_cast<char*>("WM_DELETE_WINDOW")};
  Atom atoms[3] = {};
  XInternAtoms(display, names, 3, False, atoms);
  // Nobody else's request comes between the look and the taking.
  XGrabServer(display);
  if (XGetSelectionOwner(display, atoms[0]) != None) {
    XUngrabServer(display);
    XCloseDisplay(display);
    return Result::HeldElsewhere;
  }
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  const Window window =
      XCreateWindow(display, DefaultRootWindow(display), -1, -1, 1, 1, 0, CopyFromParent, InputOnly,
                    CopyFromParent, CWOverrideRedirect, &attributes);
  XSetSelectionOwner(display, atoms[0], window, CurrentTime);
  XUngrabServer(display);
  // This round trip also sends the buffered ungrab, and confirms that the server accepted the
  // window as owner.
  const bool owned = XGetSelectionOwner(display, atoms[0]) == window;
  if (!owned) {
    XCloseDisplay(display);
    return Result::HeldElsewhere;
  }
  display_ = display;
  window_ = window;
  protocols_ = atoms[1];
  deleteWindow_ = atoms[2];
  return Result::Claimed;
}

// Does nothing without a claim. WAITS is kept for the destructor, so it must outlive this object.
void MicrophoneClaim::CloseOn(WaitSet& waits, std::function<void()> close) {
  if (display_ == nullptr) return;
  waits_ = &waits;
  close_ = std::move(close);
  const pollfd own[] = {{ConnectionNumber(display_), POLLIN, 0}};
  waits.Describe(*this, own);
  // A request that came while the start ran is in Xlib's queue or the socket already.
  Wake(MonotonicClock::now());
}

void MicrophoneClaim::Wake(MonotonicClock::time_point) {
  bool closing = false;
  // Events already in Xlib's queue no longer make the socket readable, so the queue is emptied
  // here; several close requests in one pass run close_ once.
  while (XPending(display_) > 0) {
    XEvent event{};
    XNextEvent(display_, &event);
    const XClientMessageEvent& message = event.xclient;
    if (event.type == ClientMessage && message.window == window_ &&
        message.message_type == protocols_ && message.format == 32 &&
        static_cast<Atom>(message.data.l[0]) == deleteWindow_) {
      closing = true;
    }
  }
  // After the queue is read, so that the exit's own wait finds nothing left here.
  if (closing && close_) close_();
}

XMicrophoneWidget::XMicrophoneWidget(WaitSet& waits) : waits_(waits) {}

// Children are neither ended nor waited for: a running microphone widget outlives this object.
XMicrophoneWidget::~XMicrophoneWidget() {
  waits_.Remove(*this);
  for (const Child& child : children_) {
    if (child.pidfd >= 0) close(child.pidfd);
  }
}

// None stands both for no owner and for a display that FLTK has not opened yet.
XWindowId XMicrophoneWidget::Owner() {
  if (fl_display == nullptr) return None;
  if (selection_ == None) {
    selection_ = AtomNamed(MicrophoneSelectionName(fl_display).c_str());
  }
  return XGetSelectionOwner(fl_display, selection_);
}

bool XMicrophoneWidget::Running() {
  Reap();
  return Owner() != None;
}

// True means running or just spawned; the child takes the selection later, so Running may still be
// false right afterwards.
bool XMicrophoneWidget::Open(PixelPoint beside) {
  if (Running()) return true;
  std::string program = ExecutablePath();
  // Only argv[0]; the image that runs is /proc/self/exe either way.
  if (program.empty()) program = "sorami";
  std::vector<std::string> arguments{program, std::string(kMicrophoneOption)};
  std::vector<std::string> variables = ChildEnvironment(beside);
  const std::vector<char*> argv = Pointers(arguments);
  const std::vector<char*> envp = Pointers(variables);
  const SpawnSetUp setUp;
  pid_t pid = 0;
  const int failed = posix_spawn(&pid, "/proc/self/exe", setUp.actions(), setUp.attributes(),
                                 argv.data(), envp.data());
  // posix_spawn returns the error number itself, hence strerror(failed) and not errno.
  if (failed != 0) {
    std::fprintf(stderr, "sorami: cannot start the microphone's widget: %s\n",
                 std::strerror(failed));
    return false;
  }
  // A pidfd turns readable when its process ends, which lets the wait set notice the exit.
  children_.push_back({pid, pidfd_open(pid, 0)});
  DescribeChildren();
  return true;
}

// Only asks: it returns without waiting, and Running stays true until the owner has let go.
void XMicrophoneWidget::Close() {
  const Window owner = Owner();
  if (owner == None) return;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = owner;
  event.xclient.message_type = AtomNamed("WM_PROTOCOLS");
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(AtomNamed("WM_DELETE_WINDOW"));
  event.xclient.data.l[1] = CurrentTime;
  // The owner may have gone meanwhile.
  const XErrorTrap trap;
  // With an empty event mask the server delivers to the client that created the window, whatever
  // events it selected.
  XSendEvent(fl_display, owner, False, NoEventMask, &event);
  XFlush(fl_display);
}

void XMicrophoneWidget::Wake(MonotonicClock::time_point) {
  Reap();
}

// A child that ended leaves no zombie behind; one that runs is left alone.
void XMicrophoneWidget::Reap() {
  const std::size_t before = children_.size();
  std::erase_if(children_, [](const Child& child) {
    // 0 means still running; the child's pid or -1 drops the entry.
    if (waitpid(child.pid, nullptr, WNOHANG) == 0) return false;
    // Ended and reaped, or not ours to wait for any more (ECHILD).
    if (child.pidfd >= 0) close(child.pidfd);
    return true;
  });
  // The closed pidfds must leave the wait set's description too.
  if (children_.size() != before) DescribeChildren();
}

// The count is an upper bound: with two children, one of them without a pidfd, room for two is
// requested and one is written.
void XMicrophoneWidget::DescribeChildren() {
  waits_.Describe(*this, children_.size(), [this](std::span<pollfd> room) {
    std::size_t written = 0;
    for (const Child& child : children_) {
      if (child.pidfd >= 0) room[written++] = {child.pidfd, POLLIN, 0};
    }
    return written;
  });
}

}  // namespace sorami
