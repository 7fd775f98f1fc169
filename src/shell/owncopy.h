#pragma once
// Copies made by the program's own widgets (Ctrl+C in the text box or the link table, a
// drag) go through Qt's clipboard, not the program's backend.
#include <string>

namespace quenlor {

// True when Qt's clipboard of this program owns the system clipboard and offers this
// text: as its plain text, or (html) as the fragment of its HTML. The listener's backend
// recognises the program's own copies where the platform names their owner (X11, Windows,
// the program's own Wayland source); this catches those that reach the watched clipboard
// by another way (the window on XWayland or on Qt's Wayland platform while the clipboard
// is watched through data-control), where the backend does not name every owner
// (Backend::namesEveryOwner). Call on the GUI thread.
bool isOwnQtCopy(const std::u32string& text, bool html);

} // namespace quenlor
