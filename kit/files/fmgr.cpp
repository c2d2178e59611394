/*
 * Answers questions about paths and changes what lies at them through POSIX calls, each path first
 * going through NativePath. No state is kept between calls, so an answer holds only for the moment
 * it was given. A rename acts on a link itself, not on its target, so a caller that means to
 * replace the target resolves the path with FMGR_FollowLinks before calling FMGR_Rename.
 */
#include "kit/files/fmgr.h"

#include "kit/files/fname.h"

#include <cerrno>
#include <cstdio>
#include <system_error>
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

bool FMGR_Rename(std::string_view from, std::string_view to, std::string* reason) {
    if (std::rename(kit::files::NativePath(from).c_str(), kit::files::NativePath(to).c_str()) == 0) return true;
    if (reason != nullptr) *reason = std::error_code(errno, std::generic_category()).message();
    return false;
}

bool FMGR_FollowLinks(std::string_view path, std::string* target, std::string* reason) {
    // As many links as the system itself follows in one path.
    constexpr int kMostLinks = 40;
    std::string current = kit::files::NativePath(path);
    // The bound is inclusive because the last pass may only check: a chain of 40 links ends on
    // pass 41, while a 41st link leaves the loop as ELOOP.
    for (int links = 0; links <= kMostLinks; ++links) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            *target = current;
            return true;
        }
        // One byte more than the reported length, so a filled buffer shows that the link grew
        // since lstat: for length 5, a result of 6 is refused. Some file systems report length 0
        // for a link, hence the 255.
        std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = ::readlink(current.c_str(), link.data(), link.size());
        if (n < 0 || static_cast<std::size_t>(n) >= link.size()) {
            const int error = n < 0 ? errno : ENAMETOOLONG;
            if (reason != nullptr) *reason = std::error_code(error, std::generic_category()).message();
            return false;
        }
        link.resize(static_cast<std::size_t>(n));
        if (link.empty() || link.front() != '/') {
            // From "/a/link" the target "b" gives "/a/b"; from a bare "link" it stays "b".
            const std::size_t slash = current.rfind('/');
            link = (slash == std::string::npos ? std::string() : current.substr(0, slash + 1)) + link;
        }
        current = std::move(link);
    }
    if (reason != nullptr) *reason = std::error_code(ELOOP, std::generic_category()).message();
    return false;
}

std::int32_t FMGR_QueryFreeSpace(std::string_view folder) {
    constexpr std::uint64_t kCap = 2147483647;
    struct statvfs fs {};
    if (::statvfs(kit::files::NativePath(folder).c_str(), &fs) != 0) return static_cast<std::int32_t>(kCap);
    const std::uint64_t blocks = fs.f_bavail;
    const std::uint64_t blockSize = fs.f_frsize != 0 ? fs.f_frsize : fs.f_bsize;
    // Compare before multiplying: the product may not fit in 64 bits.
    if (blockSize != 0 && blocks >= kCap / blockSize + 1) return static_cast<std::int32_t>(kCap);
    // The product fits here: with 4096-byte blocks, 524288 blocks have already answered the cap,
    // and 524287 give 2147479552.
    const std::uint64_t bytes = blocks * blockSize;
    return static_cast<std::int32_t>(bytes < kCap ? bytes : kCap);
}
