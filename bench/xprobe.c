/* Screen-side measurements for bench/run, through Xlib only.
 *
 *   xprobe map TIMEOUT_MS MATCH LOG -- COMMAND...
 *     starts COMMAND (output to LOG) and waits for its window: MATCH is
 *     class=NAME (WM_CLASS), name=NAME (WM_NAME) or under=WINDOW (a new shown
 *     window with a class inside WINDOW, as a tray icon appears in it). Prints
 *     "PID MS WINDOW"; the command keeps running.
 *   xprobe rect WINDOW
 *     prints the window's "X Y W H" on the screen.
 *   xprobe watch CHANGES PAUSE_MS COMMAND_A COMMAND_B X,Y,W,H...
 *     runs COMMAND_A and COMMAND_B by turns (through /bin/sh) and, reading
 *     the rectangles of the screen every millisecond, prints per change one
 *     line with each rectangle's milliseconds from the start of the command to
 *     its first changed pixel ("-" when it did not change within 3 s).
 */
#define _POSIX_C_SOURCE 200809L
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static Display* display;

static double NowMs(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static void SleepMs(double ms) {
  struct timespec t = {(time_t)(ms / 1e3), (long)((ms - (time_t)(ms / 1e3) * 1e3) * 1e6)};
  nanosleep(&t, NULL);
}

static int IgnoreErrors(Display* d, XErrorEvent* e) {
  (void)d;
  (void)e;
  return 0;  // Windows come and go while we look at them.
}

static int Viewable(Window w) {
  XWindowAttributes a;
  return XGetWindowAttributes(display, w, &a) && a.map_state == IsViewable;
}

static int Matches(Window w, const char* match) {
  if (strncmp(match, "class=", 6) == 0) {
    XClassHint hint;
    if (!XGetClassHint(display, w, &hint)) return 0;
    int hit = strcmp(hint.res_name, match + 6) == 0 || strcmp(hint.res_class, match + 6) == 0;
    XFree(hint.res_name);
    XFree(hint.res_class);
    return hit;
  }
  if (strncmp(match, "name=", 5) == 0) {
    char* name = NULL;
    if (!XFetchName(display, w, &name) || name == NULL) return 0;
    int hit = strcmp(name, match + 5) == 0;
    XFree(name);
    return hit;
  }
  return 0;
}

// A tray icon is the program's own window, the one with a class, inside the tray's socket.
static int HasClass(Window w) {
  XClassHint hint;
  if (!XGetClassHint(display, w, &hint)) return 0;
  XFree(hint.res_name);
  XFree(hint.res_class);
  return 1;
}

/* All windows below ROOT, depth first, into LIST (at most MAX). */
static int Descendants(Window root, Window* list, int count, int max) {
  Window parent, unused, *children = NULL;
  unsigned int n = 0;
  if (!XQueryTree(display, root, &unused, &parent, &children, &n)) return count;
  for (unsigned int i = 0; i < n && count < max; ++i) {
    list[count++] = children[i];
    count = Descendants(children[i], list, count, max);
  }
  if (children) XFree(children);
  return count;
}

static int Contains(const Window* list, int count, Window w) {
  for (int i = 0; i < count; ++i)
    if (list[i] == w) return 1;
  return 0;
}

static int Rect(Window w, int* x, int* y, int* width, int* height) {
  XWindowAttributes a;
  Window child;
  if (!XGetWindowAttributes(display, w, &a)) return 0;
  XTranslateCoordinates(display, w, DefaultRootWindow(display), 0, 0, x, y, &child);
  *width = a.width;
  *height = a.height;
  return 1;
}

enum { kMaxWindows = 8192 };

static int MapCommand(int argc, char** argv) {
  if (argc < 6 || strcmp(argv[4], "--") != 0) return 2;
  const double timeout = atof(argv[1]);
  const char* match = argv[2];
  Window scope = DefaultRootWindow(display);
  static Window before[kMaxWindows], now[kMaxWindows];
  if (strncmp(match, "under=", 6) == 0) scope = (Window)strtoul(match + 6, NULL, 0);
  // Only a window made after the start counts: others of the same name may be up.
  const int beforeCount = Descendants(scope, before, 0, kMaxWindows);
  const double start = NowMs();
  pid_t pid = fork();
  if (pid == 0) {
    int log = open(argv[3], O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (log >= 0) {
      dup2(log, 1);
      dup2(log, 2);
    }
    int null = open("/dev/null", O_RDONLY);
    if (null >= 0) dup2(null, 0);
    setsid();
    execvp(argv[5], argv + 5);
    _exit(127);
  }
  while (NowMs() - start < timeout) {
    int count = Descendants(scope, now, 0, kMaxWindows);
    for (int i = 0; i < count; ++i) {
      Window w = now[i];
      int hit = !Contains(before, beforeCount, w) &&
                (scope != DefaultRootWindow(display) ? HasClass(w) : Matches(w, match));
      int x, y, width, height;
      if (hit && Viewable(w) && Rect(w, &x, &y, &width, &height) && width > 1 && height > 1) {
        printf("%d %.1f 0x%lx\n", (int)pid, NowMs() - start, (unsigned long)w);
        return 0;
      }
    }
    if (waitpid(pid, NULL, WNOHANG) == pid) break;
    SleepMs(1);
  }
  printf("%d - -\n", (int)pid);
  return 1;
}

static int RectCommand(int argc, char** argv) {
  if (argc < 2) return 2;
  int x, y, width, height;
  if (!Rect((Window)strtoul(argv[1], NULL, 0), &x, &y, &width, &height)) return 1;
  printf("%d %d %d %d\n", x, y, width, height);
  return 0;
}

typedef struct {
  int x, y, width, height;
  XImage* reference;
  double changedAt;
} Watched;

static int SameImage(const XImage* a, const XImage* b) {
  for (int y = 0; y < a->height; ++y)
    for (int x = 0; x < a->width; ++x)
      if (XGetPixel((XImage*)a, x, y) != XGetPixel((XImage*)b, x, y)) return 0;
  return 1;
}

static int WatchCommand(int argc, char** argv) {
  if (argc < 6) return 2;
  const int changes = atoi(argv[1]);
  const double pause = atof(argv[2]);
  const int count = argc - 5;
  Watched* watched = calloc((size_t)count, sizeof *watched);
  for (int i = 0; i < count; ++i) {
    if (sscanf(argv[5 + i], "%d,%d,%d,%d", &watched[i].x, &watched[i].y, &watched[i].width,
               &watched[i].height) != 4)
      return 2;
  }
  Window root = DefaultRootWindow(display);
  for (int change = 0; change < changes; ++change) {
    for (int i = 0; i < count; ++i) {
      if (watched[i].reference) XDestroyImage(watched[i].reference);
      watched[i].reference =
          XGetImage(display, root, watched[i].x, watched[i].y, (unsigned)watched[i].width,
                    (unsigned)watched[i].height, AllPlanes, ZPixmap);
      watched[i].changedAt = -1;
    }
    const double start = NowMs();
    pid_t pid = fork();
    if (pid == 0) {
      execl("/bin/sh", "sh", "-c", argv[3 + change % 2], (char*)NULL);
      _exit(127);
    }
    int pending = count;
    while (pending > 0 && NowMs() - start < 3000) {
      for (int i = 0; i < count; ++i) {
        if (watched[i].changedAt >= 0 || watched[i].reference == NULL) continue;
        XImage* image =
            XGetImage(display, root, watched[i].x, watched[i].y, (unsigned)watched[i].width,
                      (unsigned)watched[i].height, AllPlanes, ZPixmap);
        if (image && !SameImage(image, watched[i].reference)) {
          watched[i].changedAt = NowMs() - start;
          --pending;
        }
        if (image) XDestroyImage(image);
      }
      SleepMs(1);
    }
    waitpid(pid, NULL, 0);
    for (int i = 0; i < count; ++i) {
      if (watched[i].changedAt >= 0) {
        printf("%s%.1f", i ? " " : "", watched[i].changedAt);
      } else {
        printf("%s-", i ? " " : "");
      }
    }
    printf("\n");
    fflush(stdout);
    // Pauses that are no multiple of a 500 ms poll, so changes land at every phase of it.
    SleepMs(pause + (change * 37) % 211);
  }
  return 0;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: xprobe map|rect|watch ...\n");
    return 2;
  }
  signal(SIGCHLD, SIG_DFL);
  display = XOpenDisplay(NULL);
  if (display == NULL) {
    fprintf(stderr, "xprobe: cannot open the display\n");
    return 1;
  }
  XSetErrorHandler(IgnoreErrors);
  int status = 2;
  if (strcmp(argv[1], "map") == 0) status = MapCommand(argc - 1, argv + 1);
  if (strcmp(argv[1], "rect") == 0) status = RectCommand(argc - 1, argv + 1);
  if (strcmp(argv[1], "watch") == 0) status = WatchCommand(argc - 1, argv + 1);
  if (status == 2) fprintf(stderr, "xprobe: bad arguments\n");
  XCloseDisplay(display);
  return status;
}
