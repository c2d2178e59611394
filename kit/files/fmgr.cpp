#include "kit/files/fmgr.h"

#include "kit/files/fname.h"

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

bool FMGR_Exists(std::string_view path) {
    struct stat st {};
    return ::stat(kit::files::NativePath(path).c_str(), &st) == 0;
}

bool FMGR_DeleteFile(std::string_view path) {
    return ::unlink(kit::files::NativePath(path).c_str()) == 0;
}

bool FMGR_QueryNodeInfo(std::string_view path, FMGR_NodeInfo* info) {
    struct stat st {};
    if (info == nullptr || ::stat(kit::files::NativePath(path).c_str(), &st) != 0) return false;
    info->size = static_cast<std::int64_t>(st.st_size);
    info->isFolder = S_ISDIR(st.st_mode);
    info->modified = static_cast<std::int64_t>(st.st_mtime);
    info->permissions = static_cast<std::uint32_t>(st.st_mode) & 07777;
    return true;
}

bool FMGR_Rename(std::string_view from, std::string_view to) {
    return std::rename(kit::files::NativePath(from).c_str(), kit::files::NativePath(to).c_str()) ==
           0;
}

std::int32_t FMGR_QueryFreeSpace(std::string_view folder) {
    constexpr std::uint64_t kCap = 2147483647;
    struct statvfs fs {};
    if (::statvfs(kit::files::NativePath(folder).c_str(), &fs) != 0) return static_cast<std::int32_t>(kCap);
    const std::uint64_t blocks = fs.f_bavail;
    const std::uint64_t blockSize = fs.f_frsize != 0 ? fs.f_frsize : fs.f_bsize;
    // Compare before multiplying: the product may not fit in 64 bits.
    if (blockSize != 0 && blocks >= kCap / blockSize + 1) return static_cast<std::int32_t>(kCap);
    const std::uint64_t bytes = blocks * blockSize;
    return static_cast<std::int32_t>(bytes < kCap ? bytes : kCap);
}
