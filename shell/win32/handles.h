// Owning wrappers for the few Windows handles the shell keeps.
#pragma once

#include <windows.h>

#include <utility>

namespace sorami::win32 {

// Null means empty and is never passed to Release. Copying is deleted and a move empties its
// source, so one handle has one owner and is released once.
template <typename Handle, auto Release>
class Owned {
 public:
  Owned() = default;
  explicit Owned(Handle handle) : handle_(handle) {}
  ~Owned() { Reset(); }
  Owned(Owned&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  Owned& operator=(Owned&& other) noexcept {
    // Without this test a self-move would release the handle and end up empty.
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;

  Handle get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  // Releases the held handle before storing the new one, so the argument must not be the handle
  // already held.
  void Reset(Handle handle = nullptr) {
    if (handle_) Release(handle_);
    handle_ = handle;
  }

 private:
  Handle handle_ = nullptr;
};

inline void ReleaseGdiObject(HGDIOBJ object) {
  DeleteObject(object);
}
inline void ReleaseMenu(HMENU menu) {
  DestroyMenu(menu);
}
inline void ReleaseDc(HDC dc) {
  DeleteDC(dc);
}
inline void ReleaseIcon(HICON icon) {
  DestroyIcon(icon);
}
inline void ReleaseCursor(HCURSOR cursor) {
  DestroyCursor(cursor);
}
inline void ReleaseKernelObject(HANDLE object) {
  CloseHandle(object);
}

using Bitmap = Owned<HBITMAP, ReleaseGdiObject>;
using Brush = Owned<HBRUSH, ReleaseGdiObject>;
using Font = Owned<HFONT, ReleaseGdiObject>;
using Menu = Owned<HMENU, ReleaseMenu>;
using MemoryDc = Owned<HDC, ReleaseDc>;
using Icon = Owned<HICON, ReleaseIcon>;
using Cursor = Owned<HCURSOR, ReleaseCursor>;
// A process, a thread, a mutex: what CreateProcessW and CreateMutexW give.
using KernelObject = Owned<HANDLE, ReleaseKernelObject>;

// A window's DC (the screen's for no window) from GetDC, released to it.
class WindowDc {
 public:
  explicit WindowDc(HWND window = nullptr) : window_(window), dc_(GetDC(window)) {}
  ~WindowDc() {
    if (dc_) ReleaseDC(window_, dc_);
  }
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// Selects an object into a DC for one scope.
class Selection {
 public:
  // Keeps the object that was selected before and puts it back at the end, because GDI does not
  // delete a bitmap, brush or font still selected into a DC. Declare it after the DC and the
  // object, so that it ends first.
  Selection(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
  ~Selection() { SelectObject(dc_, previous_); }
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

}  // namespace sorami::win32
