// Where a mixer driver tells the widget that something changed elsewhere
// (another program, the system's own slider, a new default output). Each
// platform defines it in its own folder (platform/linux/announcements.h,
// platform/win32/announcements.h) with one call the drivers make,
// Announce(); portable code only hands it on, and never looks inside.
#pragma once

namespace sorami {

class Announcements;

}  // namespace sorami
