// The pictures as Windows loads them from the executable's resources: the
// cursor and both icons must match the pixels the portable code sees, and the
// version resource must read as Explorer shows it.
#include <gtest/gtest.h>
#include <windows.h>
#include <winver.h>

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "shell/art/art.h"
#include "shell/art/art_ids.h"
#include "shell/version.h"

namespace sorami::art {
namespace {

// Takes the general HGDIOBJ, to which an HBITMAP converts, so one deleter would serve other GDI
// objects too.
struct GdiObjectDeleter {
  void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
using Bitmap = std::unique_ptr<std::remove_pointer_t<HBITMAP>, GdiObjectDeleter>;

struct IconDeleter {
  void operator()(HICON icon) const { DestroyIcon(icon); }
};
using Icon = std::unique_ptr<std::remove_pointer_t<HICON>, IconDeleter>;

// The running executable's own module, so the resources must be linked into this test program. The
// handle is not owned and must not be freed.
HINSTANCE Self() {
  return GetModuleHandleW(nullptr);
}

struct Size {
  int width = 0, height = 0;
};

Size SizeOf(HBITMAP bitmap) {
  BITMAP info{};
  // A bitmap that cannot be queried gives 0 by 0, which then fails the caller's size check.
  if (GetObjectW(bitmap, sizeof info, &info) == 0) return {};
  return {info.bmWidth, info.bmHeight};
}

// Top row first, 0x00RRGGBB, whatever the bitmap's own format.
std::vector<std::uint32_t> PixelsOf(HBITMAP bitmap, Size size) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = size.width;
  // A negative height asks GDI for rows from the top down; a positive one would give the bottom
  // row first and turn the comparison upside down. At 32 bits a pixel the rows need no padding, so
  // y * width + x finds a pixel.
  info.bmiHeader.biHeight = -size.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size.width * size.height));
  HDC dc = CreateCompatibleDC(nullptr);
  const int rows = GetDIBits(dc, bitmap, 0, static_cast<UINT>(size.height), pixels.data(), &info,
                             DIB_RGB_COLORS);
  DeleteDC(dc);
  // A failed or partial copy returns an empty vector, which the callers' size assertions catch
  // before they index it.
  if (rows != size.height) return {};
  // The top byte may hold alpha or nothing meaningful, so it is cleared before colours are
  // compared.
  for (std::uint32_t& p : pixels) p &= 0xFFFFFFu;
  return pixels;
}

// Compares colours without alpha. With opaque_only, pixels that are transparent in the picture are
// skipped, since their colour is not what the screen shows; ExpectMask covers them instead.
void ExpectPixels(const std::vector<std::uint32_t>& loaded, const Picture& picture,
                  bool opaque_only) {
  ASSERT_EQ(loaded.size(), static_cast<std::size_t>(picture.width * picture.height));
  int wrong = 0;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const std::uint32_t want = picture.At(x, y);
      if (opaque_only && want >> 24 == 0) continue;
      const std::uint32_t got = loaded[static_cast<std::size_t>(y * picture.width + x)];
      // Counts each mismatch but reports the first five: at the sixth, wrong becomes 6 and the
      // message is skipped. The total still shows in the final check.
      if (got != (want & 0xFFFFFFu) && ++wrong <= 5) {
        ADD_FAILURE() << "at (" << x << "," << y << ") " << std::hex << got << " instead of "
                      << (want & 0xFFFFFFu);
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

struct IconParts {
  bool is_icon = false;
  // No real hot spot is negative, so -1 shows that the icon could not be read.
  int hot_x = -1, hot_y = -1;
  Bitmap colour, mask;
};

// GetIconInfo makes new bitmaps that the caller must delete, so they go straight into the owning
// members. The icon itself stays with the caller. For a monochrome cursor colour is null and the
// shape is in mask alone.
IconParts PartsOf(HICON icon) {
  ICONINFO info{};
  IconParts parts;
  if (!GetIconInfo(icon, &info)) return parts;
  parts.is_icon = info.fIcon != FALSE;
  parts.hot_x = static_cast<int>(info.xHotspot);
  parts.hot_y = static_cast<int>(info.yHotspot);
  parts.colour.reset(info.hbmColor);
  parts.mask.reset(info.hbmMask);
  return parts;
}

// The mask is white where the screen shows through.
void ExpectMask(HBITMAP mask, const Picture& picture) {
  // Converting the mask to 32 bits turns its set bits into 0xFFFFFF and its clear bits into 0, so
  // it can be read like a colour bitmap.
  const std::vector<std::uint32_t> bits = PixelsOf(mask, {picture.width, picture.height});
  ASSERT_EQ(bits.size(), static_cast<std::size_t>(picture.width * picture.height));
  int wrong = 0;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      const bool clear = picture.At(x, y) >> 24 == 0;
      const bool masked = bits[static_cast<std::size_t>(y * picture.width + x)] == 0xFFFFFFu;
      // Adds 1 when the picture and the mask disagree, in either direction.
      wrong += clear != masked;
    }
  EXPECT_EQ(wrong, 0) << "pixels whose transparency differs";
}

TEST(ArtResourceTest, HandCursorHasItsHotSpotAndShape) {
  // Loaded without LR_SHARED, so the handle belongs to this test and the Icon wrapper frees it.
  Icon cursor(static_cast<HICON>(
      LoadImageW(Self(), MAKEINTRESOURCEW(IDC_KNOB_HAND), IMAGE_CURSOR, 32, 32, 0)));
  ASSERT_NE(cursor, nullptr);
  IconParts parts = PartsOf(cursor.get());
  EXPECT_FALSE(parts.is_icon);
  EXPECT_EQ(parts.hot_x, kCursorHotX);
  EXPECT_EQ(parts.hot_y, kCursorHotY);
  ASSERT_NE(parts.colour, nullptr) << "loaded as a monochrome cursor";
  ASSERT_NE(parts.mask, nullptr);
  EXPECT_EQ(SizeOf(parts.colour.get()).width, 32);
  EXPECT_EQ(SizeOf(parts.colour.get()).height, 32);
  // The colours are compared where the hand is opaque, and the mask then settles which pixels are
  // transparent, so together they cover the full 32 by 32.
  ExpectPixels(PixelsOf(parts.colour.get(), {32, 32}), HandCursor(), true);
  ExpectMask(parts.mask.get(), HandCursor());
}

TEST(ArtResourceTest, IconsMatchThePictures) {
  struct Case {
    std::string name;
    int id;
    const Picture& picture;
  };
  const Case cases[] = {{"application icon", IDI_APP, AboutImage()},
                        {"window icon", IDI_WINDOW, WindowIcon()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Icon icon(
        static_cast<HICON>(LoadImageW(Self(), MAKEINTRESOURCEW(c.id), IMAGE_ICON, 32, 32, 0)));
    ASSERT_NE(icon, nullptr);
    IconParts parts = PartsOf(icon.get());
    EXPECT_TRUE(parts.is_icon);
    ASSERT_NE(parts.colour, nullptr);
    ASSERT_NE(parts.mask, nullptr);
    ExpectPixels(PixelsOf(parts.colour.get(), {32, 32}), c.picture, true);
    ExpectMask(parts.mask.get(), c.picture);
  }
}

// Receives the address of the caller's pointer through found, stores the first name there and
// returns FALSE to stop the enumeration.
BOOL CALLBACK TakeFirstName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR found) {
  *reinterpret_cast<LPWSTR*>(found) = name;
  return FALSE;
}

TEST(ArtResourceTest, ApplicationIconComesFirst) {
  // The shell shows the first icon group of an executable as its icon.
  LPWSTR first = nullptr;
  // The call itself returns FALSE because the callback stops it early, so success is judged by
  // first being set.
  EnumResourceNamesW(Self(), RT_GROUP_ICON, TakeFirstName, reinterpret_cast<LONG_PTR>(&first));
  ASSERT_NE(first, nullptr);
  // A numeric id travels inside the pointer value. This must hold before first is compared as a
  // number, as a named resource would give the address of a string.
  ASSERT_TRUE(IS_INTRESOURCE(first));
  EXPECT_EQ(reinterpret_cast<ULONG_PTR>(first), static_cast<ULONG_PTR>(IDI_APP));
}

TEST(ArtResourceTest, VersionResource) {
  wchar_t path[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(nullptr, path, MAX_PATH), 0u);
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
  ASSERT_GT(size, 0u) << "no version resource";
  std::vector<unsigned char> data(size);
  ASSERT_TRUE(GetFileVersionInfoW(path, 0, size, data.data()));

  void* value = nullptr;
  UINT length = 0;
  // The root block holds the fixed version numbers. VerQueryValueW returns pointers into data, so
  // the vector must live as long as they are used.
  ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", &value, &length));
  ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
  // The project's version: 1.2.0 gives 1.2.0.0 and the texts "1.02".
  constexpr DWORD kMajorMinor = (SORAMI_VERSION_MAJOR << 16) | SORAMI_VERSION_MINOR;
  constexpr DWORD kPatch = SORAMI_VERSION_PATCH << 16;
  EXPECT_EQ(fixed->dwFileVersionMS, kMajorMinor);
  EXPECT_EQ(fixed->dwFileVersionLS, kPatch);
  EXPECT_EQ(fixed->dwProductVersionMS, kMajorMinor);
  EXPECT_EQ(fixed->dwProductVersionLS, kPatch);

  ASSERT_TRUE(VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", &value, &length));
  // One translation is two 16-bit words, a language and a code page, hence 4 bytes.
  ASSERT_EQ(length, 4u) << "one translation";
  const auto* translation = static_cast<const WORD*>(value);
  EXPECT_EQ(translation[0], 0x0411);
  EXPECT_EQ(translation[1], 1200);

  struct Entry {
    const wchar_t* key;
    std::wstring text;
  };
  const std::string ascii = SORAMI_VERSION_SHORT;
  // Widening character by character is correct for ASCII text, which the version string must
  // therefore be.
  const std::wstring shortVersion(ascii.begin(), ascii.end());
  const Entry entries[] = {{L"FileVersion", shortVersion},       {L"ProductVersion", shortVersion},
                           {L"ProductName", L"Sorami"},          {L"InternalName", L"sorami"},
                           {L"OriginalFilename", L"sorami.exe"}, {L"CompanyName", L" "}};
  for (const Entry& e : entries) {
    // The block name is the translation checked above in hexadecimal: language 0411, then code
    // page 1200, which is 04B0.
    const std::wstring query = std::wstring(L"\\StringFileInfo\\041104B0\\") + e.key;
    wchar_t* text = nullptr;
    ASSERT_TRUE(
        VerQueryValueW(data.data(), query.c_str(), reinterpret_cast<void**>(&text), &length))
        << "no entry " << std::string(e.key, e.key + wcslen(e.key));
    EXPECT_EQ(std::wstring(text), e.text) << std::string(e.key, e.key + wcslen(e.key));
  }
}

}  // namespace
}  // namespace sorami::art
