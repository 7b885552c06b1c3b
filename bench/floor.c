/* The floor of the comparison: a 32x32 X window that wakes every 500 ms and
 * does nothing else, as little as a polling widget can cost. */
#define _POSIX_C_SOURCE 200809L
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <stdio.h>

int main(void) {
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) {
    fprintf(stderr, "floor: cannot open the display\n");
    return 1;
  }
  Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 32, 32, 0,
                                      BlackPixel(display, 0), WhitePixel(display, 0));
  XClassHint hint = {"bench-floor", "bench-floor"};
  XSetClassHint(display, window, &hint);
  XStoreName(display, window, "bench-floor");
  XMapWindow(display, window);
  XFlush(display);
  struct pollfd x = {ConnectionNumber(display), POLLIN, 0};
  for (;;) {
    if (poll(&x, 1, 500) > 0) {
      while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
      }
    }
  }
}
