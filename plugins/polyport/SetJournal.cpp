#include "plugins/polyport/SetJournal.h"

#include "plugins/polyport/SetNames.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <set>
#include <thread>

namespace {

// The first bytes of a journal; each entry follows as four fields, each
// ended by a NUL: the name, the second name, the temporary, and the new
// file's device and inode in decimal.
constexpr char kHeader[] = "polyport set journal 1\n";
constexpr int kFields = 4;

// How long a replacement by another program is waited for.
constexpr auto kWaitForOthers = std::chrono::seconds(5);
constexpr auto kWaitStep = std::chrono::milliseconds(20);

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

namespace setjournal {

std::vector<std::string> RollBack(const std::vector<Entry>& entries) {
    std::vector<std::string> lost;
    for (auto e = entries.rbegin(); e != entries.rend(); ++e) {
        const std::string file = Quoted(setnames::FileNameOf(e->path));
        struct stat now {};
        const bool named = ::lstat(e->path.c_str(), &now) == 0;
        struct stat old {};
        if (!e->aside.empty() && ::lstat(e->aside.c_str(), &old) == 0) {
            // The old file under its second name: a second link while its
            // name still shows it, else it goes back in place of the new.
            const bool back = named && SameFile(now, old) ? ::unlink(e->aside.c_str()) == 0
                                                          : ::rename(e->aside.c_str(), e->path.c_str()) == 0;
            if (!back) {
                lost.push_back(file + (named ? " is new" : " is missing") + " and the old one is " +
                               Quoted(setnames::FileNameOf(e->aside)));
            }
        } else if (e->aside.empty() && e->inode != 0 && named && now.st_dev == e->device &&
                   now.st_ino == e->inode && ::unlink(e->path.c_str()) != 0) {
            lost.push_back(file + " is new");
        }
        if (!e->temporary.empty()) ::unlink(e->temporary.c_str());
    }
    return lost;
}

void SyncFolders(const std::string& setFolder, const std::vector<Entry>& entries) {
    std::set<std::string> folders{setFolder};
    for (const Entry& e : entries) folders.insert(setnames::FolderOf(e.path));
    for (const std::string& folder : folders) SyncFolder(folder);
}

}  // namespace setjournal

SetJournal::SetJournal(const std::string& path)
    : setPath_(path), path_(setnames::FolderOf(path) + "/." + setnames::FileNameOf(path) + ".journal") {}

SetJournal::~SetJournal() {
    if (fd_ < 0) return;
    struct stat info {};
    // Still ours and empty: no replacement left anything in it.
    if (::fstat(fd_, &info) == 0 && info.st_size == 0 && info.st_nlink > 0) ::unlink(path_.c_str());
    ::close(fd_);
}

bool SetJournal::Exists() const {
    struct stat info {};
    return ::lstat(path_.c_str(), &info) == 0;
}

bool SetJournal::Take(std::string& reason) {
    const auto until = std::chrono::steady_clock::now() + kWaitForOthers;
    for (;;) {
        const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0) {
            reason = std::strerror(errno);
            return false;
        }
        // A file system that keeps no locks (a network share without its
        // lock service) leaves the journal unlocked, as it leaves every
        // other file; only a lock another program holds is waited for.
        const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (locked || errno != EWOULDBLOCK) {
            // The journal of that name still: the one who held it before
            // may have removed it in the meantime.
            struct stat opened {};
            struct stat named {};
            if (::fstat(fd, &opened) == 0 && ::lstat(path_.c_str(), &named) == 0 && SameFile(opened, named)) {
                fd_ = fd;
                return true;
            }
            ::close(fd);
            continue;
        }
        ::close(fd);
        if (std::chrono::steady_clock::now() >= until) {
            reason = "another program is replacing the set";
            return false;
        }
        std::this_thread::sleep_for(kWaitStep);
    }
}

std::vector<setjournal::Entry> SetJournal::Read() const {
    std::vector<setjournal::Entry> entries;
    if (fd_ < 0) return entries;
    std::string bytes;
    char buffer[4096];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd_, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
        at += n;
    }
    const std::size_t header = std::strlen(kHeader);
    if (bytes.compare(0, header, kHeader) != 0) return entries;
    std::vector<std::string> fields;
    for (std::size_t at = header; at < bytes.size();) {
        const std::size_t end = bytes.find('\0', at);
        if (end == std::string::npos) break;  // cut short while it was written
        fields.push_back(bytes.substr(at, end - at));
        at = end + 1;
    }
    for (std::size_t i = 0; i + kFields <= fields.size(); i += kFields) {
        setjournal::Entry e;
        e.path = fields[i];
        e.aside = fields[i + 1];
        e.temporary = fields[i + 2];
        unsigned long long device = 0, inode = 0;
        if (std::sscanf(fields[i + 3].c_str(), "%llu %llu", &device, &inode) == 2) {
            e.device = device;
            e.inode = inode;
        }
        entries.push_back(std::move(e));
    }
    return entries;
}

bool SetJournal::Write(const std::vector<setjournal::Entry>& entries) {
    std::string bytes = kHeader;
    for (const setjournal::Entry& e : entries) {
        for (const std::string* field : {&e.path, &e.aside, &e.temporary}) {
            bytes += *field;
            bytes += '\0';
        }
        bytes += std::to_string(e.device) + " " + std::to_string(e.inode);
        bytes += '\0';
    }
    if (fd_ < 0 || ::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0 || !WriteAll(fd_, bytes) ||
        ::fsync(fd_) != 0) {
        return false;
    }
    SyncFolder(setnames::FolderOf(path_));
    return true;
}

void SetJournal::Clear() {
    if (fd_ < 0) return;
    // An empty journal tells of no replacement; it goes with its holder.
    const int emptied = ::ftruncate(fd_, 0);
    if (emptied == 0) (void)::fsync(fd_);
}

bool SetJournal::Recover(std::string& failure) {
    const std::vector<setjournal::Entry> entries = Read();
    const std::vector<std::string> lost = setjournal::RollBack(entries);
    setjournal::SyncFolders(setnames::FolderOf(setPath_), entries);
    if (lost.empty()) {
        Clear();
        return true;
    }
    const std::string name = Quoted(setnames::FileNameOf(setPath_));
    failure = "The set " + name + " on disk is mixed: ";
    for (std::size_t i = 0; i < lost.size(); ++i) failure += (i > 0 ? "; " : "") + lost[i];
    failure += ". The next export or import of " + name + " puts the old files back.";
    return false;
}
