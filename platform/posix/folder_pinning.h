#pragma once

#include "platform/posix/file_descriptor.h"

#include <string>

namespace tallowmere {

// Opens the folder at an absolute path as an O_PATH descriptor without following any link on
// the way: openat2 with RESOLVE_NO_SYMLINKS, or a walk of O_NOFOLLOW opens where the kernel
// lacks it. ELOOP where a link is met, ENOTDIR where a component is no folder.
FileDescriptor pinFolder(const std::string& path);
// The walk alone, as used where openat2 is missing.
FileDescriptor pinFolderByWalk(const std::string& path);

// Renames without replacing: renameat2 with RENAME_NOREPLACE; where the file system refuses
// the flag, a regular file is still moved atomically by a hard link and an unlink.
void renameNoReplace(int fromFolder, const std::string& from, int toFolder, const std::string& to);
// The link-and-unlink way alone: regular files only (EINVAL otherwise), EEXIST when taken.
void renameByLink(int fromFolder, const std::string& from, int toFolder, const std::string& to);

} // namespace tallowmere
