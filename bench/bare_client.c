/* The second floor of the start: what any volume widget must do before it
 * shows anything. libpulse connects and reads the default sink's volume,
 * then a 32x32 Xlib window is mapped; nothing more. */
#include <pulse/pulseaudio.h>
#include <stdio.h>
#include <string.h>

#include "bare_window.h"

struct Read {
  int done;
  char sink[256];
  pa_volume_t volume;
};

static void GotSink(pa_context* context, const pa_sink_info* info, int eol, void* data) {
  struct Read* read = data;
  (void)context;
  if (eol != 0 || info == NULL) {
    read->done = 1;
    return;
  }
  read->volume = pa_cvolume_max(&info->volume);
}

static void GotServer(pa_context* context, const pa_server_info* info, void* data) {
  struct Read* read = data;
  if (info == NULL || info->default_sink_name == NULL) {
    read->done = 1;
    return;
  }
  snprintf(read->sink, sizeof read->sink, "%s", info->default_sink_name);
  pa_operation_unref(pa_context_get_sink_info_by_name(context, read->sink, GotSink, read));
}

/* The default sink's volume, or -1 when no server answers. */
static long ReadDefaultSinkVolume(void) {
  pa_mainloop* loop = pa_mainloop_new();
  pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "bench-bare-client");
  struct Read read = {0, "", 0};
  long volume = -1;
  if (pa_context_connect(context, NULL, PA_CONTEXT_NOAUTOSPAWN, NULL) >= 0) {
    pa_context_state_t state;
    while ((state = pa_context_get_state(context)) != PA_CONTEXT_READY &&
           PA_CONTEXT_IS_GOOD(state)) {
      pa_mainloop_iterate(loop, 1, NULL);
    }
    if (state == PA_CONTEXT_READY) {
      pa_operation_unref(pa_context_get_server_info(context, GotServer, &read));
      while (!read.done) pa_mainloop_iterate(loop, 1, NULL);
      volume = (long)read.volume;
    }
  }
  /* Kept connected, as a widget stays. */
  return volume;
}

int main(void) {
  const long volume = ReadDefaultSinkVolume();
  return ShowBareWindowForever("bench-bare-client",
                               volume >= 0 ? "bench-bare-client" : "bench-bare-client (no server)");
}
