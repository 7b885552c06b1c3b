// The main loop between events. FLTK's own wait flushes the display and reads
// the X connection at every wake-up, which costs an idle widget about as much
// again as waking at all; this loop sleeps in one poll on every descriptor the
// program watches and, when only the poll timer is due, runs the tick by itself.
#pragma once

namespace sorami {

class FltkMixerWatch;
class FltkPollTimer;
class FltkWidgetWindow;

// Runs until no window is shown. X events and CLOSE_FD's byte go through
// FLTK's wait, which reads them and runs its callbacks; the mixer's
// announcements and timers go straight to MIXER; nested loops (menus, the
// about box) keep FLTK's own.
// WINDOW is brought up to date with the widget before each sleep.
int RunEventLoop(FltkWidgetWindow& window, FltkPollTimer& pollTimer, FltkMixerWatch& mixer,
                 int closeFd);

}  // namespace sorami
