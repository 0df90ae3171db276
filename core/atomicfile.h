// Whole-file replacement that never leaves a half-written file behind.
#pragma once

#include <string>
#include <string_view>

namespace korvo {

// Writes all of data to an open descriptor, retrying short and interrupted
// writes; false (errno set) when the descriptor fails.
bool WriteAll(int fd, std::string_view data);

// Writes data to a temporary file in the same folder as path, flushes it to
// disk and renames it over path. On failure path is left as it was, the
// temporary file is removed, and error holds the reason (the OS's text).
// A symbolic link at path is followed, so the file it names is replaced (or
// created, when the link's target does not exist yet); the link stays.
// The folder is synced after the rename. A file without any write permission
// is not replaced ("the file is read-only"). Every save of the program goes
// through here.
bool WriteFileAtomically(const std::string& path, std::string_view data, std::string& error);

// Removes the temporary files that saves of this program left in folder when
// they were interrupted (killed, power lost): regular files named like the
// writer's own, ".NAME.tmp-PID-N", unless process PID, not this one, still
// runs. Nothing else is touched. Call before the first save; returns how many
// files were removed.
int RemoveStaleTemporaries(const std::string& folder);

}  // namespace korvo
