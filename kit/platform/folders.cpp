/*
 * Searches folder trees for files by suffix, finds the running program's own path, and makes
 * uniquely named temporary files and folders. The search reads one folder completely, sorts its
 * entries, adds the matches and then recurses, with the whole recursion appending to one list.
 * System errors are read from error codes and return values, so a failure shows up as an empty
 * string or a shorter list.
 */
#include "kit/platform/folders.h"

#include "kit/files/fname.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace kit {
namespace {

// An empty suffix matches every name. Only A to Z are folded, so "Plug.SO" ends with ".so" while
// bytes outside ASCII must match exactly. The size test comes first because stepping back further
// than the name is long would leave the string.
bool EndsWithNoCase(const std::string& name, const std::string& suffix) {
    if (suffix.size() > name.size()) return false;
    return std::equal(suffix.begin(), suffix.end(), name.end() - static_cast<long>(suffix.size()),
                      [](char a, char b) {
                          auto lower = [](char c) {
                              return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
                          };
                          return lower(a) == lower(b);
                      });
}

enum class Kind { File, Folder, Other };

void Walk(const fs::path& folder, const std::string& suffix, std::vector<std::string>& out) {
    std::vector<std::pair<std::string, Kind>> entries;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        std::error_code kindEc;
        // A dangling link or a failed lookup gives a status that is neither file nor folder, so
        // the entry stays Other and is passed over.
        const fs::file_status target = it->status(kindEc);  // links followed
        const bool isLink = it->is_symlink(kindEc);
        Kind kind = Kind::Other;
        if (fs::is_regular_file(target)) {
            kind = Kind::File;
        } else if (fs::is_directory(target) && !isLink) {
            kind = Kind::Folder;
        }
        entries.emplace_back(it->path().filename().string(), kind);
    }
    // The system lists entries in no particular order; sorting makes the result repeatable. The
    // order is by byte, so "B" comes before "a".
    std::sort(entries.begin(), entries.end());
    for (const auto& [name, kind] : entries) {
        if (kind == Kind::File && EndsWithNoCase(name, suffix)) {
            out.push_back((folder / name).string());
        }
    }
    // A second pass, so that this folder's own matches all precede those from deeper down. The "."
    // test applies to folders below the root, not to the root itself or to files.
    for (const auto& [name, kind] : entries) {
        if (kind == Kind::Folder && name[0] != '.') Walk(folder / name, suffix, out);
    }
}

}  // namespace

std::vector<std::string> WalkFolder(std::string_view folder,
                                    const std::vector<std::string>& suffixes) {
    std::vector<std::string> found;
    const std::string native = files::NativePath(folder);
    if (native.empty()) return found;
    std::error_code ec;
    const fs::path root = fs::absolute(native, ec).lexically_normal();
    if (ec) return found;
    // A file that matches two of the suffixes is listed twice, once per walk.
    for (const std::string& suffix : suffixes) Walk(root, suffix, found);
    return found;
}

std::string ProgramFile() {
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return std::string();
        // readlink cuts silently and adds no NUL, so only a count below the buffer size proves the
        // path is whole. A path of 300 bytes fills the 256 first, then fits in 512.
        if (static_cast<std::size_t>(n) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(n));
            return buffer;
        }
        buffer.resize(buffer.size() * 2);  // may have been cut: try again, larger
    }
}

std::string ProgramFolder() {
    const std::string file = ProgramFile();
    const std::size_t slash = file.rfind('/');
    if (slash == std::string::npos) return std::string();
    // "/opt/app/prog" gives "/opt/app", and "/prog" gives "/" rather than an empty string.
    return slash == 0 ? std::string("/") : file.substr(0, slash);
}

namespace {

// The temporary folder's path with the prefix and the six characters that
// mkstemp and mkdtemp replace.
std::string TempPattern(std::string_view prefix) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = (tmp != nullptr && *tmp != '\0') ? tmp : "/tmp";
    if (pattern.back() != '/') pattern += '/';
    pattern += FNAME_MakeValidIn(prefix, FNAME_GetCurSyntax());
    // These must stay the last six characters, or mkdtemp and mkostemp reject the pattern. Both
    // write the final name into the string itself, which is why the callers return the pattern.
    pattern += "XXXXXX";
    return pattern;
}

}  // namespace

std::string MakeTempFolder(std::string_view prefix) {
    std::string pattern = TempPattern(prefix);
    return ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

std::string MakeTempFile(std::string_view prefix) {
    std::string pattern = TempPattern(prefix);
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return std::string();
    ::close(fd);
    return pattern;
}

unsigned NewFileMode() {
    // Reading the mask means setting it: it is put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // A mask of 022 gives 0644, and 077 gives 0600.
    return 0666u & ~static_cast<unsigned>(mask);
}

}  // namespace kit
