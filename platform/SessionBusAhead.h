#pragma once

// Joins the desktop's session bus on a pool thread. The tray icon asks the
// bus whether the desktop takes icons there, and the first list view asks it
// where the accessibility bus is: joined ahead, while the start goes on, the
// connection is there when the window's thread first needs it, which would
// otherwise make it then (a connection, a greeting and, without a bus, a
// helper program started to look for one).
namespace SessionBusAhead {
void Connect();
}
