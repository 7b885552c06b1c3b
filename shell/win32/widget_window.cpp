#include "shell/win32/widget_window.h"

#include <imm.h>
#include <windowsx.h>

#include "core/twips.h"
#include "platform/win32/announcements.h"
#include "shell/art/art_ids.h"
#include "shell/display_scale.h"
#include "shell/widget_layout.h"
#include "shell/win32/context_menu.h"
#include "shell/win32/microphone_widget.h"
#include "shell/win32/window_behaviours.h"

namespace sorami::win32 {

namespace {

constexpr wchar_t kOutputClassAndTitle[] = L"Form1";
constexpr UINT_PTR kPollTimerId = 1;
constexpr UINT kPollMilliseconds = 500;

// Before the app exists the face shows the model's first state.
const DisplayModel kNothingYet{};

// Positions are twips of the system's logical resolution on every monitor.
double TwipsPerPixelOn(int axis) {
  return TwipsPerPixel(LogicalDpi(axis));
}

MouseButton ButtonOf(UINT message) {
  switch (message) {
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      return MouseButton::Right;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      return MouseButton::Middle;
    default:
      return MouseButton::Left;
  }
}

bool AnyButtonHeld() {
  return ((GetKeyState(VK_LBUTTON) | GetKeyState(VK_RBUTTON) | GetKeyState(VK_MBUTTON)) & 0x8000) !=
         0;
}

}  // namespace

bool WidgetWindow::Create(HINSTANCE instance, DeviceKind kind) {
  // What finds either widget finds it by these: the output's as it always was.
  const bool microphone = kind == DeviceKind::Input;
  const wchar_t* const className = microphone ? kMicrophoneWindowClass : kOutputClassAndTitle;
  const wchar_t* const title = microphone ? kMicrophoneWindowTitle : kOutputClassAndTitle;
  hand_ = HandCursor(static_cast<HCURSOR>(
      LoadImageW(instance, MAKEINTRESOURCEW(IDC_KNOB_HAND), IMAGE_CURSOR, 32, 32, 0)));
  UseScale(DrawScaleForDpi(dpi_.WindowDpi(nullptr)));
  arrow_ = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW

  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_DBLCLKS;
  windowClass.lpfnWndProc = Procedure;
  windowClass.hInstance = instance;
  windowClass.hIcon =
      static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_WINDOW), IMAGE_ICON, 32, 32, 0));
  windowClass.hCursor = nullptr;  // set per element in WM_SETCURSOR
  windowClass.lpszClassName = className;
  if (!RegisterClassExW(&windowClass)) return false;

  // No caption, no frame, no taskbar button: the window rectangle is the client.
  const int size = WindowSizePixels();
  window_ = CreateWindowExW(WS_EX_TOOLWINDOW, className, title, WS_POPUP, 0, 0, size, size, nullptr,
                            nullptr, instance, this);
  if (!window_) return false;
  // The widget takes keys but never text: with no input context, an input
  // method that is on (Japanese, say) cannot take M and the arrows for its
  // own and leave the window VK_PROCESSKEY instead.
  ImmAssociateContext(window_, nullptr);
  // The monitor it is made on may have a DPI of its own.
  const int own = DrawScaleForDpi(dpi_.WindowDpi(window_));
  if (own != scale_) {
    UseScale(own);
    SetWindowPos(window_, nullptr, 0, 0, WindowSizePixels(), WindowSizePixels(),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return true;
}

void WidgetWindow::UseScale(int scale) {
  scale_ = scale;
  // Left to the system, a cursor would be resized smooth; this one keeps its pixels.
  hand_.UseScale(scale);
}

void WidgetWindow::OnDpiChanged(int dpi, const RECT& suggested) {
  UseScale(DrawScaleForDpi(dpi));
  // The system's place on the new monitor, at the face's size there (which it
  // also suggests where it asked WM_GETDPISCALEDSIZE).
  SetWindowPos(window_, nullptr, suggested.left, suggested.top, WindowSizePixels(),
               WindowSizePixels(), SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(window_, nullptr, FALSE);
}

void WidgetWindow::Attach(WidgetApp& app) {
  app_ = &app;
  router_.emplace(app);
  tip_.emplace(window_, dpi_);
  router_->ShowHoverTipIn(*tip_);
}

const DisplayModel& WidgetWindow::Model() const {
  return app_ ? app_->display() : kNothingYet;
}

void WidgetWindow::SyncDisplay() {
  if (!app_ || !window_) return;
  router_->RefreshHoverTip();  // nothing while the tip is away
  const DisplayModel& now = Model();
  if (now == drawn_) return;
  for (const Rect& area : ChangedAreas(drawn_, now)) {
    const RECT rect{area.left * scale_, area.top * scale_, (area.left + area.width) * scale_,
                    (area.top + area.height) * scale_};
    InvalidateRect(window_, &rect, FALSE);
  }
  drawn_ = now;
}

void WidgetWindow::Paint() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window_, &paint);
  const Face& face = face_.For(Model(), scale_);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = face.side;
  info.bmiHeader.biHeight = -face.side;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  // One copy of the finished face, already at the window's scale: nothing flickers.
  StretchDIBits(dc, 0, 0, face.side, face.side, 0, 0, face.side, face.side, face.pixels.data(),
                &info, DIB_RGB_COLORS, SRCCOPY);
  EndPaint(window_, &paint);
}

bool WidgetWindow::Key(WPARAM virtualKey) {
  if (!router_) return false;
  KeyInput input;
  switch (virtualKey) {
    case VK_UP:
      input.key = Key::Up;
      break;
    case VK_DOWN:
      input.key = Key::Down;
      break;
    case VK_LEFT:
      input.key = Key::Left;
      break;
    case VK_RIGHT:
      input.key = Key::Right;
      break;
    case 'M':
      input.key = Key::M;
      break;
    default:
      return false;
  }
  input.shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  input.control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  input.alt = (GetKeyState(VK_MENU) & 0x8000) != 0;
  return router_->Key(input);
}

bool WidgetWindow::SetCursorForPointer() {
  POINT point;
  GetCursorPos(&point);
  ScreenToClient(window_, &point);
  const bool overKnob =
      router_ && router_->HandCursorAt(FacePixel(point.x, scale_), FacePixel(point.y, scale_));
  SetCursor(overKnob ? hand_.get() : arrow_);
  return true;
}

// The element pressed first keeps every move and release while any button is
// held, wherever the pointer goes; a menu or a window move may have taken the
// release already.
void WidgetWindow::FollowButtons() {
  if (AnyButtonHeld()) {
    if (router_->holding() && GetCapture() != window_) SetCapture(window_);
    return;
  }
  router_->ButtonsUp();
  if (GetCapture() == window_) ReleaseCapture();
}

LRESULT WidgetWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  // Input goes by face pixels: a drag moves one level per face pixel at any scale.
  const int x = FacePixel(GET_X_LPARAM(lParam), scale_);
  const int y = FacePixel(GET_Y_LPARAM(lParam), scale_);
  switch (message) {
    case WM_PAINT:
      Paint();
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the paint covers every pixel
    case WM_SETCURSOR:
      if (LOWORD(lParam) == HTCLIENT) return SetCursorForPointer();
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      if (router_) {
        router_->Press(ButtonOf(message), x, y, message == WM_LBUTTONDBLCLK);
        FollowButtons();
      }
      SyncDisplay();
      return 0;
    case WM_MOUSEMOVE:
      if (router_) {
        tip_->TrackLeaving();
        router_->Move(x, y);
      }
      SyncDisplay();
      return 0;
    case WM_MOUSEHOVER:
      if (router_) router_->HoverDelayElapsed();
      return 0;
    case WM_MOUSELEAVE:
      if (router_) {
        tip_->Left();
        router_->PointerLeft();
      }
      return 0;
    case WM_KEYDOWN:
      if (Key(wParam)) {
        SyncDisplay();
        return 0;
      }
      break;
    case WM_CONTEXTMENU:
      if (router_ && FromTheKeyboard(lParam)) {
        router_->Key({sorami::Key::Menu});
        SyncDisplay();
        return 0;
      }
      break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      if (router_) {
        router_->Release(ButtonOf(message), x, y);
        FollowButtons();
      }
      SyncDisplay();
      return 0;
    case WM_MOUSEWHEEL:
      // A notch or more moves one level; smaller deltas add up to notches.
      if (router_) {
        if (const auto step = wheelNotches_.Step(GET_WHEEL_DELTA_WPARAM(wParam))) {
          router_->Wheel(*step);
        }
      }
      SyncDisplay();
      return 0;
    case WM_CAPTURECHANGED:
      // Capture taken away mid-press (another window, a system key): a drag ends.
      if (router_ && reinterpret_cast<HWND>(lParam) != window_) router_->CaptureLost();
      return 0;
    case WM_TIMER:
      if (wParam == kPollTimerId && app_) {
        app_->PollTick();
        SyncDisplay();
      }
      return 0;
    case MM_MIXM_CONTROL_CHANGE:
    case kMixerChangedMessage:
      // The mixer announced an outside change: show it now rather than at the next tick.
      if (app_) {
        app_->MixerAnnounced();
        SyncDisplay();
      }
      return 0;
    case kGetDpiScaledSize: {
      // Whole-number scales only: the size the face has at the new DPI.
      auto* size = reinterpret_cast<SIZE*>(lParam);
      size->cx = size->cy = 32 * DrawScaleForDpi(static_cast<int>(wParam));
      return TRUE;
    }
    case WM_DPICHANGED:
      OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_ENDSESSION:
      if (wParam && app_) app_->Exit();
      return 0;
    case WM_CLOSE:
      if (app_) app_->Exit();
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

// The window's object travels with its handle: given at creation, kept in
// the window's user-data slot.
LRESULT CALLBACK WidgetWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self =
        static_cast<WidgetWindow*>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<WidgetWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  return self->Handle(message, wParam, lParam);
}

void WidgetWindow::Start() {
  SetTimer(window_, kPollTimerId, kPollMilliseconds, nullptr);
}

void WidgetWindow::Stop() {
  KillTimer(window_, kPollTimerId);
}

double WidgetWindow::TwipsPerPixelX() const {
  return TwipsPerPixelOn(LOGPIXELSX);
}

double WidgetWindow::TwipsPerPixelY() const {
  return TwipsPerPixelOn(LOGPIXELSY);
}

int WidgetWindow::ScreenWidthPixels() const {
  return GetSystemMetrics(SM_CXSCREEN);
}

int WidgetWindow::WorkAreaHeightPixels() const {
  return GetSystemMetrics(SM_CYFULLSCREEN) + GetSystemMetrics(SM_CYCAPTION);
}

int WidgetWindow::WindowSizePixels() const {
  return 32 * scale_;
}

PixelPoint WidgetWindow::WindowPosition() const {
  RECT rect{};
  GetWindowRect(window_, &rect);
  return {rect.left, rect.top};
}

void WidgetWindow::PlaceWindow(PixelPoint topLeft) {
  // A widget on no screen has no taskbar button either: it could never be found again.
  const POINT shown = KeepOnAScreen({topLeft.x, topLeft.y}, WindowSizePixels());
  SetWindowPos(window_, nullptr, shown.x, shown.y, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void WidgetWindow::ShowAboveOthers() {
  ShowWindow(window_, SW_SHOW);
  MakeTopmost(window_);
}

void WidgetWindow::MoveWithPointer() {
  const std::optional<POINT> gone = PointerLeavesDragBox(window_);
  if (!gone) return;  // released where it was pressed: a click
  // The window catches up with the pointer first, so it keeps its grip on the face.
  RECT rect{};
  GetWindowRect(window_, &rect);
  SetWindowPos(window_, nullptr, rect.left + gone->x, rect.top + gone->y, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  win32::DragWindow(window_);
}

void WidgetWindow::TakeFocus() {
  SetForceForegroundWindow(window_);
}

std::optional<MenuCommand> WidgetWindow::PopupMenu(const OptionMenu& menu) {
  POINT point;
  GetCursorPos(&point);
  return TrackContextMenu(window_, menu, point);
}

std::optional<MenuCommand> WidgetWindow::PopupMenuAtWidget(const OptionMenu& menu) {
  RECT rect{};
  GetWindowRect(window_, &rect);
  return TrackContextMenu(window_, menu,
                          {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
}

void WidgetWindow::ShowAboutBoxModal() {
  aboutBox_.ShowModal(window_);
}

void WidgetWindow::CloseAboutBox() {
  aboutBox_.Close();
}

void WidgetWindow::EndProcess() {
  RestoreDragSetting();  // an exit inside a move
  ExitProcess(0);
}

}  // namespace sorami::win32
