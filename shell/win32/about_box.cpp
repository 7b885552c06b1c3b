#include "shell/win32/about_box.h"

#include <string>
#include <string_view>

#include "platform/win32/text.h"
#include "shell/about_layout.h"
#include "shell/art/art_ids.h"
#include "shell/display_scale.h"
#include "shell/win32/handles.h"

namespace sorami::win32 {

namespace {

// Sizes follow the layout's scale, so each text keeps to its place at any dpi.
HFONT MakeFont(std::wstring_view face, double points, int scale, int weight, BYTE charset) {
  const std::wstring name(face);
  return CreateFontW(-about::FontPixels(points, scale), 0, 0, 0, weight, FALSE, FALSE, FALSE,
                     charset, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH, name.c_str());
}

// Positions and sizes in the box's own pixels, enlarged by scale.
HWND AddChild(HWND parent, int scale, const wchar_t* className, std::string_view text, DWORD style,
              const Rect& place, int id, HFONT font) {
  const Rect at = about::Scaled(place, scale);
  HWND child = CreateWindowExW(0, className, Wide(text).c_str(), WS_CHILD | WS_VISIBLE | style,
                               at.left, at.top, at.width, at.height, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                               GetModuleHandleW(nullptr), nullptr);
  if (font) SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return child;
}

void Populate(HWND box, int scale, AboutBox::Fonts& fonts) {
  fonts.product.Reset(
      MakeFont(Wide(about::kProductFont), about::kProductPoints, scale, FW_BOLD, SHIFTJIS_CHARSET));
  fonts.version.Reset(
      MakeFont(Wide(about::kVersionFont), about::kVersionPoints, scale, FW_BOLD, ANSI_CHARSET));
  fonts.credit.Reset(
      MakeFont(L"MS Shell Dlg", about::kCreditPoints, scale, FW_NORMAL, DEFAULT_CHARSET));
  fonts.button.Reset(
      MakeFont(L"MS Shell Dlg", about::kButtonPoints, scale, FW_NORMAL, DEFAULT_CHARSET));
  AddChild(box, scale, L"STATIC", about::kProductName, SS_LEFTNOWORDWRAP, about::kProduct, -1,
           fonts.product.get());
  AddChild(box, scale, L"STATIC", about::kVersionText, SS_LEFTNOWORDWRAP, about::kVersion, -1,
           fonts.version.get());
  AddChild(box, scale, L"STATIC", about::kCreditText, SS_LEFTNOWORDWRAP, about::kCredit, -1,
           fonts.credit.get());
  HWND ok = AddChild(box, scale, L"BUTTON", about::kOkText, BS_DEFPUSHBUTTON | WS_TABSTOP,
                     about::kOkButton, IDOK, fonts.button.get());
  SetFocus(ok);
}

void FillScaled(HDC dc, const Rect& place, int scale, HBRUSH brush) {
  const Rect at = about::Scaled(place, scale);
  const RECT rect{at.left, at.top, at.left + at.width, at.top + at.height};
  FillRect(dc, &rect, brush);
}

void Paint(HWND box, int scale) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(box, &paint);
  if (Icon image{static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_APP),
                                               IMAGE_ICON, 32, 32, 0))}) {
    // Enlarged pixel for pixel, like the widget.
    const Rect at = about::Scaled(about::kImage, scale);
    SetStretchBltMode(dc, COLORONCOLOR);
    DrawIconEx(dc, at.left, at.top, image.get(), at.width, at.height, 0, nullptr, DI_NORMAL);
  }
  FillScaled(dc, about::kRuleLight, scale, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  FillScaled(dc, about::kRuleDark, scale, GetSysColorBrush(COLOR_BTNSHADOW));
  EndPaint(box, &paint);
}

// The box's outer size for a client area of the layout's size at scale
// inside a frame of that size.
SIZE OuterSizeHolding(SIZE frame, int scale) {
  return {about::kClientWidth * scale + frame.cx, about::kClientHeight * scale + frame.cy};
}

// Centred on the screen at its present size.
void CentreOnScreen(HWND box) {
  RECT outer{};
  GetWindowRect(box, &outer);
  const int left = (GetSystemMetrics(SM_CXSCREEN) - (outer.right - outer.left)) / 2;
  const int top = (GetSystemMetrics(SM_CYSCREEN) - (outer.bottom - outer.top)) / 2;
  SetWindowPos(box, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

void AboutBox::LayOut(int scale) {
  scale_ = scale;
  // The controls of another scale go with their fonts; Populate makes both anew.
  while (HWND child = GetWindow(window_, GW_CHILD)) DestroyWindow(child);
  Populate(window_, scale, fonts_);
  // The frame and caption the system gives this very window, at its own DPI.
  const SIZE outer = OuterSizeHolding(PresentFrame(window_), scale);
  SetWindowPos(window_, nullptr, 0, 0, outer.cx, outer.cy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(window_, nullptr, TRUE);
}

void AboutBox::ShowModal(HWND owner) {
  if (window_) return;
  // An empty in-memory template: the dialog manager gives the box its modal
  // loop, Enter for the default button and the focus; the contents are laid
  // out in pixels when it opens.
  alignas(DWORD) WORD templateWords[32]{};
  auto* dialog = reinterpret_cast<DLGTEMPLATE*>(templateWords);
  dialog->style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  dialog->dwExtendedStyle = WS_EX_DLGMODALFRAME;
  dialog->cdit = 0;
  dialog->cx = 100;
  dialog->cy = 30;
  // Menu, class and title follow as empty words: the caption is set when it opens.
  DialogBoxIndirectParamW(GetModuleHandleW(nullptr), dialog, owner, Procedure,
                          reinterpret_cast<LPARAM>(this));
  window_ = nullptr;
}

void AboutBox::Close() {
  if (window_) EndDialog(window_, IDOK);
}

INT_PTR CALLBACK AboutBox::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      auto* box = reinterpret_cast<AboutBox*>(lParam);
      box->window_ = window;
      SetWindowLongPtrW(window, DWLP_USER, lParam);
      SetWindowTextW(window, Wide(about::kCaption).c_str());
      // Its DPI changes are its own to follow (WM_DPICHANGED below).
      TurnOffDialogRescaling(window);
      // Created anew on each opening, so it is centred every time: first moved
      // to the screen's centre, whose monitor's DPI it then has, laid out at
      // that, and centred at its size there.
      CentreOnScreen(window);
      box->LayOut(DrawScaleForDpi(box->dpi_.WindowDpi(window)));
      CentreOnScreen(window);
      SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
      SetFocus(GetDlgItem(window, IDOK));
      return FALSE;  // the focus is set
    }
    case WM_DPICHANGED: {
      // Moved to a monitor of another DPI: the system's place there, and every
      // part of the box at the new scale at once.
      auto* box = reinterpret_cast<AboutBox*>(GetWindowLongPtrW(window, DWLP_USER));
      if (!box) break;
      const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(window, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                   suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
      box->LayOut(DrawScaleForDpi(HIWORD(wParam)));
      return TRUE;
    }
    case kGetDpiScaledSize: {
      // Before a move to a monitor of another DPI: the size the box will lay
      // itself out at there (a whole-number scale, not the system's linear
      // one), so the place the system then suggests holds it as it is.
      const auto* box = reinterpret_cast<AboutBox*>(GetWindowLongPtrW(window, DWLP_USER));
      if (!box) break;
      const int dpi = static_cast<int>(wParam);
      *reinterpret_cast<SIZE*>(lParam) =
          OuterSizeHolding(box->dpi_.FrameAtDpi(window, dpi), DrawScaleForDpi(dpi));
      SetWindowLongPtrW(window, DWLP_MSGRESULT, TRUE);
      return TRUE;
    }
    case WM_PAINT: {
      const auto* box = reinterpret_cast<AboutBox*>(GetWindowLongPtrW(window, DWLP_USER));
      Paint(window, box ? box->scale_ : 1);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(window, LOWORD(wParam));
        return TRUE;
      }
      break;
    default:
      break;
  }
  return FALSE;
}

}  // namespace sorami::win32
