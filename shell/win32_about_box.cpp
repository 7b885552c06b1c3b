#include "shell/win32_about_box.h"

#include "shell/art/art_ids.h"
#include "shell/win32_handles.h"

namespace sorami::win32 {

namespace {

constexpr int kOuterWidth = 263;
constexpr int kOuterHeight = 75;

// Point sizes follow the display's own factor, as text does everywhere else.
HFONT MakeFont(const wchar_t* face, double points, int weight, BYTE charset) {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  const int height = -static_cast<int>(points * dpi / 72 + 0.5);
  return CreateFontW(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, charset, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face);
}

// Positions and sizes in the box's own pixels, enlarged by scale.
HWND AddChild(HWND parent, int scale, const wchar_t* className, const wchar_t* text, DWORD style,
              int x, int y, int width, int height, int id, HFONT font) {
  HWND child = CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, x * scale,
                               y * scale, width * scale, height * scale, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                               GetModuleHandleW(nullptr), nullptr);
  if (font) SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return child;
}

void Populate(HWND box, int scale, AboutBox::Fonts& fonts) {
  fonts.product.Reset(MakeFont(L"ＭＳ Ｐ明朝", 11.25, FW_BOLD, SHIFTJIS_CHARSET));
  fonts.version.Reset(MakeFont(L"Times New Roman", 9.75, FW_BOLD, ANSI_CHARSET));
  fonts.credit.Reset(MakeFont(L"MS Shell Dlg", 9, FW_NORMAL, DEFAULT_CHARSET));
  AddChild(box, scale, L"STATIC", L"Sorami", SS_LEFTNOWORDWRAP, 56, 12, 137, 19, -1,
           fonts.product.get());
  AddChild(box, scale, L"STATIC", L"Version 1.2.0", SS_LEFTNOWORDWRAP, 101, 35, 101, 19, -1,
           fonts.version.get());
  AddChild(box, scale, L"STATIC", L"The master volume at a glance, always at hand.", SS_LEFT, 52,
           62, 185, 15, -1, fonts.credit.get());
  HWND ok = AddChild(box, scale, L"BUTTON", L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 205, 8, 53, 23,
                     IDOK, reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
  SetFocus(ok);
}

void Paint(HWND box, int scale) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(box, &paint);
  if (HICON image = static_cast<HICON>(LoadImageW(
          GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_APP), IMAGE_ICON, 32, 32, 0))) {
    // Enlarged pixel for pixel, like the widget.
    SetStretchBltMode(dc, COLORONCOLOR);
    DrawIconEx(dc, 12 * scale, 14 * scale, image, 32 * scale, 32 * scale, 0, nullptr, DI_NORMAL);
    DestroyIcon(image);
  }
  // An etched rule: white at y 58, a dark two-pixel line at y 59.
  RECT client;
  GetClientRect(box, &client);
  RECT white{0, 58 * scale, client.right, 59 * scale};
  FillRect(dc, &white, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  RECT dark{0, 59 * scale, client.right, 61 * scale};
  FillRect(dc, &dark, GetSysColorBrush(COLOR_BTNSHADOW));
  EndPaint(box, &paint);
}

}  // namespace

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
      SetWindowTextW(window, L"バージョン情報");
      // Created anew on each opening, so it is centred every time.
      const int width = kOuterWidth * box->scale_;
      const int height = kOuterHeight * box->scale_;
      const int left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
      const int top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
      SetWindowPos(window, nullptr, left, top, width, height, SWP_NOZORDER);
      SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
      Populate(window, box->scale_, box->fonts_);
      SetFocus(GetDlgItem(window, IDOK));
      return FALSE;  // the focus is set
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
