// What the desktop says about itself, read once at start from the X server:
// its logical resolution and its double-click time.
#pragma once

namespace sorami {

struct DesktopMetrics {
  int dpi = 96;             // Xft.dpi, whole; 96 when the desktop sets none
  int scale = 1;            // the whole-number scale the widget is drawn at
  int doubleClickMs = 400;  // Net/DoubleClickTime, else the common default
};

// Begins opening the display connection on a thread of its own, so that it
// overlaps the start of the mixer; ReadDesktopMetrics takes it over.
void StartOpeningDisplay();

// Opens the display connection if it is not open yet.
DesktopMetrics ReadDesktopMetrics();

}  // namespace sorami
