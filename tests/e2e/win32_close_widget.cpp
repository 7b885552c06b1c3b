// Another program closing the widget window "Form1", shown or not, the way the
// system does: "close" posts WM_CLOSE (as taskkill does), "end-session" sends
// the log-off's WM_QUERYENDSESSION and WM_ENDSESSION. Exit code 1 when there
// is no such window, 2 for a wrong argument.
#include <windows.h>

#include <cstring>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR arguments, int) {
  HWND widget = FindWindowW(L"Form1", L"Form1");
  if (!widget) return 1;
  if (std::strcmp(arguments, "close") == 0) {
    PostMessageW(widget, WM_CLOSE, 0, 0);
    return 0;
  }
  if (std::strcmp(arguments, "end-session") == 0) {
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(widget, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, 5000,
                        &answer);
    // The process may end inside this message: the time-out ends the wait then.
    SendMessageTimeoutW(widget, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_NORMAL, 5000, &answer);
    return 0;
  }
  return 2;
}
