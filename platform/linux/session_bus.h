#pragma once

namespace tallowmere {

// GLib's shared session connection raises SIGTERM when the bus goes away, as it does at logout,
// and that would cut short whatever the program is doing then. GSettings reads through dconf,
// which takes that connection on its own thread, and reading the user's dconf database any other
// way would mean parsing its files; so the connection is taken here first, told to stay, and
// held for good, as GLib keeps it only while someone holds it. Taken again once it closed.
// Any thread.
void holdSessionBusWithoutExitOnClose();

} // namespace tallowmere
