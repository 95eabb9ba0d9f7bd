// The Windows view of a WindowDescription: one top-level window with a
// native control per described control. Internal to the Windows back end.

#pragma once

#include "platform/window_view.h"

namespace veziv {

// Shows the window and runs its message loop until a handler ends it.
void RunWin32Window(WindowEvents& events);
// Brings the window that runs now, if any, up to date with its data. Called
// before message boxes and before waiting messages are handled, so that what
// a handler changed shows while it still runs.
void RefreshWin32Window();

}  // namespace veziv
