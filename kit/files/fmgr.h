// The file manager: questions and changes about files by path.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Whether something exists at the path (symbolic links followed).
bool FMGR_Exists(std::string_view path);

// Removes a file (not a folder).  Answers whether it was removed.
bool FMGR_DeleteFile(std::string_view path);

struct FMGR_NodeInfo {
    std::int64_t size = 0;      // bytes
    bool isFolder = false;
    std::int64_t modified = 0;  // seconds since 1970-01-01 UTC
    std::uint32_t permissions = 0;  // the permission bits (07777)
};

// Information on the node at the path (symbolic links followed).  Answers
// false, leaving info alone, when there is nothing there.
bool FMGR_QueryNodeInfo(std::string_view path, FMGR_NodeInfo* info);

// Renames a file, replacing whatever file is at the new path in one atomic
// step (both paths must lie on one file system, best in one folder).
// Answers whether it was renamed; on failure the system's reason goes to
// `reason` when given ("Operation not permitted").
bool FMGR_Rename(std::string_view from, std::string_view to, std::string* reason = nullptr);

// The file that the path names once its symbolic links are followed: a
// path whose last part is a link becomes the link's target (a relative
// target taken from the link's folder), link after link; any other path
// stays as it is.  The target need not exist.  False, with the reason,
// when the links loop or cannot be read.
bool FMGR_FollowLinks(std::string_view path, std::string* target, std::string* reason = nullptr);

// The bytes an ordinary user may still write on the file system that holds
// the folder, capped at 2147483647.  When the file system cannot be asked the
// answer is 2147483647 too: an unknown amount never stops a save.
std::int32_t FMGR_QueryFreeSpace(std::string_view folder);
