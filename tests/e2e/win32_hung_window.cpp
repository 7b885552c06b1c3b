// A plain window that stops answering on request: it takes the foreground when
// clicked, and once the file "hang" appears beside it its thread sleeps for good.
// Once the file "ask" appears, a message that another program sends it (the
// widget asking whether it answers) is answered only after it has asked that
// program's widget window something in turn; "asked" gets one line per
// question: the milliseconds its answer took.
#include <windows.h>

#include <cstdio>

namespace {

bool Exists(const wchar_t* name) {
  return GetFileAttributesW(name) != INVALID_FILE_ATTRIBUTES;
}

double Milliseconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return 1000.0 * static_cast<double>(to.QuadPart - from.QuadPart) /
         static_cast<double>(frequency.QuadPart);
}

// While the asker waits for this window's answer, this window asks it back.
void AskTheWidgetBack() {
  HWND widget = FindWindowW(L"Form1", nullptr);
  if (widget == nullptr) return;
  LARGE_INTEGER asked, answered;
  QueryPerformanceCounter(&asked);
  DWORD_PTR ignored = 0;
  const bool answers = SendMessageTimeoutW(widget, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &ignored) != 0;
  QueryPerformanceCounter(&answered);
  if (FILE* log = _wfopen(L"asked", L"a")) {
    std::fprintf(log, "%.3f\n", answers ? Milliseconds(asked, answered) : -1.0);
    std::fclose(log);
  }
}

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && Exists(L"hang")) Sleep(INFINITE);
  if (message == WM_NULL && InSendMessage() && Exists(L"ask")) AskTheWidgetBack();
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = Procedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = L"HungWindow";
  RegisterClassW(&windowClass);
  HWND window = CreateWindowExW(0, L"HungWindow", L"Hung", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20,
                                300, 200, nullptr, nullptr, instance, nullptr);
  SetTimer(window, 1, 100, nullptr);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  return 0;
}
