/*
 * Enlarges a cursor by a whole factor and swaps it in for the one showing. ScaledCursor takes the
 * source apart, has Repeated stretch its bitmaps and joins the results; HandCursor falls back to
 * the picture at scale 1 when that yields nothing.
 */
#include "shell/win32/scaled_cursor.h"

#include <utility>

namespace sorami::win32 {

namespace {

SIZE BitmapSize(HBITMAP bitmap) {
  BITMAP info{};
  GetObjectW(bitmap, sizeof info, &info);
  return {info.bmWidth, info.bmHeight};
}

// Pixel repetition into a bitmap made by make(width, height).
template <typename Make>
Bitmap Repeated(HBITMAP source, int scale, Make make) {
  const SIZE size = BitmapSize(source);
  Bitmap scaled(make(size.cx * scale, size.cy * scale));
  if (!scaled) return scaled;
  MemoryDc from(CreateCompatibleDC(nullptr));
  MemoryDc to(CreateCompatibleDC(nullptr));
  // Declared after the DCs, so both bitmaps are deselected before the DCs are deleted.
  Selection readFrom(from.get(), source);
  Selection writeTo(to.get(), scaled.get());
  // This mode blends no neighbouring pixels, so enlarging only repeats them.
  SetStretchBltMode(to.get(), COLORONCOLOR);
  StretchBlt(to.get(), 0, 0, size.cx * scale, size.cy * scale, from.get(), 0, 0, size.cx, size.cy,
             SRCCOPY);
  return scaled;
}

}  // namespace

Cursor ScaledCursor(HCURSOR source, int scale) {
  ICONINFO parts{};
  if (!source || !GetIconInfo(source, &parts)) return Cursor();
  // GetIconInfo hands over copies that the caller frees.
  Bitmap mask(parts.hbmMask);
  Bitmap colour(parts.hbmColor);
  ICONINFO scaled{};
  scaled.fIcon = FALSE;
  scaled.xHotspot = parts.xHotspot * static_cast<DWORD>(scale);
  scaled.yHotspot = parts.yHotspot * static_cast<DWORD>(scale);
  Bitmap scaledMask =
      Repeated(mask.get(), scale, [](int w, int h) { return CreateBitmap(w, h, 1, 1, nullptr); });
  Bitmap scaledColour;
  // A monochrome cursor has no colour bitmap: its mask is double height, the AND half above the
  // XOR half. Scaled by 2, 32 by 64 becomes 64 by 128 and the halves still line up.
  if (colour) {
    scaledColour = Repeated(colour.get(), scale, [](int w, int h) {
      // The screen's DC gives a bitmap in the screen's colours; a fresh memory DC would give a
      // monochrome one.
      const WindowDc screen;
      return CreateCompatibleBitmap(screen.get(), w, h);
    });
  }
  scaled.hbmMask = scaledMask.get();
  scaled.hbmColor = scaledColour.get();
  // The new cursor keeps copies of both bitmaps.
  return Cursor(CreateIconIndirect(&scaled));
}

void HandCursor::UseScale(int scale) {
  Cursor next = scale == 1 ? Cursor() : ScaledCursor(atOne_, scale);
  HCURSOR nextShown = next ? next.get() : atOne_;
  if (GetCursor() == shown_) SetCursor(nextShown);
  shown_ = nextShown;
  scaled_ = std::move(next);  // only now the old one goes
}

}  // namespace sorami::win32
