/* The window both floors show: a 32x32 Xlib window of class NAME that wakes
 * every 500 ms, reads its events and does nothing else, as little as a polling
 * widget can cost. Returns only when the display cannot be opened. */
#pragma once
#define _POSIX_C_SOURCE 200809L
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <stdio.h>

static int ShowBareWindowForever(const char* name, const char* title) {
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) {
    fprintf(stderr, "%s: cannot open the display\n", name);
    return 1;
  }
  Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 32, 32, 0,
                                      BlackPixel(display, 0), WhitePixel(display, 0));
  XClassHint hint = {(char*)name, (char*)name};
  XSetClassHint(display, window, &hint);
  XStoreName(display, window, title);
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
