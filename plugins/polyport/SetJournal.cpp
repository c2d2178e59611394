#include "plugins/polyport/SetJournal.h"

#include "plugins/polyport/SetNames.h"

#include "kit/files/fmgr.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <iterator>
#include <set>
#include <thread>

namespace {

// The first bytes of a journal; each entry follows as four fields, each
// ended by a NUL: the member's name in the set's folder, the old file's
// second name and the new file's temporary name (both beside the member's
// file, empty when there is none), and the new file's device, inode and
// size in decimal.  A last field "end" and the number of entries tells
// that the journal is whole.
constexpr char kHeader[] = "polyport set journal 2\n";
// The journals of earlier versions: the same entries without the end, the
// three names as paths (absolute, or from the working folder), and only the
// device and inode.
constexpr char kFirstHeader[] = "polyport set journal 1\n";
static_assert(sizeof kHeader == sizeof kFirstHeader);
constexpr int kFields = 4;
constexpr char kEnd[] = "end ";

// What a journal can hold at most: an entry for each name a set's members
// can bear (each extension in every letter case), each name as long as the
// system allows (a path in the first version), and the numbers.
constexpr std::size_t kMostEntries = std::size(setjournal::kMemberExtensions) * 8;
constexpr std::size_t kLongestName = 255;
constexpr std::size_t kLongestPath = 4096;
constexpr std::size_t kNumbers = 3 * 20 + 3;
constexpr std::size_t kLargest = sizeof kHeader + kMostEntries * (3 * (kLongestName + 1) + kNumbers) + 32;
constexpr std::size_t kLargestFirst = sizeof kFirstHeader + kMostEntries * (3 * (kLongestPath + 1) + kNumbers);

// How long a replacement by another program is waited for.
constexpr auto kWaitForOthers = std::chrono::seconds(5);
constexpr auto kWaitStep = std::chrono::milliseconds(20);

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

// A name read from a journal as a message shows it: control bytes as "?",
// cut after 80 bytes.
std::string Shown(const std::string& text) {
    constexpr std::size_t kLongest = 80;
    std::string shown = text.substr(0, kLongest);
    // Not inside a character of several bytes.
    if (text.size() > kLongest) {
        while (!shown.empty() && (static_cast<unsigned char>(shown.back()) & 0xC0) == 0x80) shown.pop_back();
        if (!shown.empty() && static_cast<unsigned char>(shown.back()) >= 0xC0) shown.pop_back();
    }
    for (char& c : shown) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    return text.size() > kLongest ? shown + "..." : shown;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether two paths name one folder.
bool SameFolder(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && S_ISDIR(first.st_mode) &&
           SameFile(first, second);
}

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

// Up to `most` bytes from the start of the file; false when it cannot be
// read.
bool ReadUpTo(int fd, std::size_t most, std::string& bytes) {
    bytes.clear();
    char buffer[4096];
    while (bytes.size() < most) {
        const std::size_t want = std::min(sizeof buffer, most - bytes.size());
        const ssize_t n = ::pread(fd, buffer, want, static_cast<off_t>(bytes.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}

// Decimal numbers separated by single blanks, as many as asked; the last
// may be -1 when `lastMayBeUnknown`.
bool ParseNumbers(const std::string& text, std::size_t count, bool lastMayBeUnknown, std::vector<std::int64_t>& out) {
    out.clear();
    std::size_t at = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) {
            if (at >= text.size() || text[at] != ' ') return false;
            ++at;
        }
        if (lastMayBeUnknown && i + 1 == count && text.compare(at, std::string::npos, "-1") == 0) {
            out.push_back(-1);
            return true;
        }
        std::uint64_t value = 0;
        const std::size_t from = at;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
            const std::uint64_t digit = static_cast<std::uint64_t>(text[at] - '0');
            if (value > (static_cast<std::uint64_t>(INT64_MAX) - digit) / 10) return false;
            value = value * 10 + digit;
            ++at;
        }
        if (at == from) return false;
        out.push_back(static_cast<std::int64_t>(value));
    }
    return at == text.size();
}

// The checks of a journal's entries against the set it lies beside.
class EntryCheck {
public:
    explicit EntryCheck(const std::string& setPath)
        : folder_(setnames::FolderOf(setPath)), set_(setnames::FileNameOf(setPath)) {}

    // An entry of the journal as it is written now: names in the set's
    // folder and beside the member's file.
    bool Check(const std::string& name, const std::string& aside, const std::string& temporary,
               const std::string& numbers, setjournal::Entry& e, std::string& why) const {
        if (!setjournal::IsMemberName(set_, name)) return NotOfTheSet(name, why);
        std::vector<std::int64_t> ids;
        if (!ParseNumbers(numbers, 3, true, ids)) return Damaged(why);
        if (!Resolve(name, !temporary.empty(), e, why)) return false;
        const std::string besides = setnames::FolderOf(e.path) + "/";
        if (!Hidden(aside, "second name", e, why) || !Hidden(temporary, "temporary", e, why)) return false;
        if (aside.empty() && temporary.empty()) return Damaged(why);
        e.aside = aside.empty() ? aside : besides + aside;
        e.temporary = temporary.empty() ? temporary : besides + temporary;
        e.device = static_cast<std::uint64_t>(ids[0]);
        e.inode = static_cast<std::uint64_t>(ids[1]);
        e.size = ids[2];
        return PutsBackOnlyItsOwn(e, why);
    }

    // An entry of the first version, whose names are paths: taken only when
    // each names this set's member in this set's folder (or the file the
    // member links to) and that member's own hidden names beside it.
    bool CheckFirst(const std::string& path, const std::string& aside, const std::string& temporary,
                    const std::string& numbers, setjournal::Entry& e, std::string& why) const {
        std::vector<std::int64_t> ids;
        if (!ParseNumbers(numbers, 2, false, ids)) return Damaged(why);
        bool found = false;
        if (!temporary.empty()) {
            // A member written: its file, where a link of the member's name
            // pointed.
            for (const char* extension : setjournal::kMemberExtensions) {
                const std::string name = set_ + extension;
                setjournal::Entry candidate;
                std::string ignored;
                if (Resolve(name, true, candidate, ignored) &&
                    setnames::FileNameOf(candidate.path) == setnames::FileNameOf(path) &&
                    SameFolder(setnames::FolderOf(candidate.path), setnames::FolderOf(path))) {
                    e = candidate;
                    found = true;
                    break;
                }
            }
        } else {
            const std::string name = setnames::FileNameOf(path);
            found = setjournal::IsMemberName(set_, name) && SameFolder(setnames::FolderOf(path), folder_) &&
                    Resolve(name, false, e, why);
        }
        if (!found) {
            why = "it names " + Quoted(Shown(path)) + ", which is no file of the set " + Quoted(set_) + " in " +
                  Quoted(folder_);
            return false;
        }
        for (const auto& [hidden, what] : {std::pair{&aside, "second name"}, std::pair{&temporary, "temporary"}}) {
            if (hidden->empty()) continue;
            if (!SameFolder(setnames::FolderOf(*hidden), setnames::FolderOf(path))) {
                why = "its " + std::string(what) + " " + Quoted(Shown(*hidden)) + " of " + Quoted(e.name) +
                      " is not beside that member";
                return false;
            }
            if (!Hidden(setnames::FileNameOf(*hidden), what, e, why)) return false;
        }
        if (aside.empty() && temporary.empty()) return Damaged(why);
        const std::string besides = setnames::FolderOf(e.path) + "/";
        e.aside = aside.empty() ? aside : besides + setnames::FileNameOf(aside);
        e.temporary = temporary.empty() ? temporary : besides + setnames::FileNameOf(temporary);
        e.device = static_cast<std::uint64_t>(ids[0]);
        e.inode = static_cast<std::uint64_t>(ids[1]);
        return PutsBackOnlyItsOwn(e, why);
    }

    static bool Damaged(std::string& why) {
        why = "it is damaged";
        return false;
    }

private:
    bool NotOfTheSet(const std::string& name, std::string& why) const {
        why = "it names " + Quoted(Shown(name)) + ", which is no file of the set " + Quoted(set_);
        return false;
    }

    // The file the member's name stands for: where a link of that name
    // points when the replacement wrote the member, the name itself for a
    // member it removed.
    bool Resolve(const std::string& name, bool followLinks, setjournal::Entry& e, std::string& why) const {
        e.name = name;
        const std::string own = folder_ + "/" + name;
        e.path = own;
        std::string reason;
        if (followLinks && !FMGR_FollowLinks(own, &e.path, &reason)) {
            why = "the member " + Quoted(name) + " it names cannot be followed: " + reason;
            return false;
        }
        e.linked = e.path != own;
        return true;
    }

    // Whether putting the old file back replaces nothing but what the
    // replacement made.  A member that is a link was written where the link
    // leads, any file at all, and its second name lies beside that file: it
    // goes back over the file only while that file is the replacement's new
    // file or the old file itself, or is gone.  Any other file there is none
    // that this replacement wrote (a journal sent with a link to the
    // person's own file and a second name beside it).
    static bool PutsBackOnlyItsOwn(const setjournal::Entry& e, std::string& why) {
        if (!e.linked || e.aside.empty()) return true;
        struct stat now {};
        struct stat old {};
        if (::lstat(e.path.c_str(), &now) != 0 || ::lstat(e.aside.c_str(), &old) != 0 || SameFile(now, old) ||
            (e.inode != 0 && now.st_dev == e.device && now.st_ino == e.inode)) {
            return true;
        }
        why = "its second name " + Quoted(Shown(setnames::FileNameOf(e.aside))) + " of " + Quoted(e.name) +
              " would replace " + Quoted(e.path) + ", a file that no replacement of the set wrote";
        return false;
    }

    // An empty name, or one of the member's own hidden names.
    static bool Hidden(const std::string& hidden, const char* what, const setjournal::Entry& e, std::string& why) {
        if (hidden.empty() || setjournal::IsHiddenNameOf(hidden, setnames::FileNameOf(e.path))) return true;
        why = "its " + std::string(what) + " " + Quoted(Shown(hidden)) + " of " + Quoted(e.name) +
              " is no hidden name of that member";
        return false;
    }

    std::string folder_;
    std::string set_;
};

}  // namespace

namespace setjournal {

bool IsMemberName(const std::string& set, const std::string& file) {
    if (file.size() <= set.size() || file.compare(0, set.size(), set) != 0) return false;
    const std::string extension = file.substr(set.size());
    for (const char* known : kMemberExtensions) {
        if (strcasecmp(extension.c_str(), known) == 0) return true;
    }
    return false;
}

std::string HiddenPrefixOf(const std::string& file) {
    const std::string name = setnames::FileNameOf(file);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return "." + name + ".";
    std::string extension = name.substr(dot);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return "." + name.substr(0, dot) + extension + ".";
}

bool IsHiddenNameOf(const std::string& hidden, const std::string& file) {
    const std::string prefix = HiddenPrefixOf(file);
    if (hidden.size() != prefix.size() + 6 || hidden.compare(0, prefix.size(), prefix) != 0) return false;
    for (std::size_t i = prefix.size(); i < hidden.size(); ++i) {
        if (!std::isalnum(static_cast<unsigned char>(hidden[i]))) return false;
    }
    return true;
}

namespace {

// Whether the file at an entry's name is the new file of the replacement.
bool IsNewFile(const Entry& e, const struct stat& now) {
    if (e.inode != 0 && now.st_dev == e.device && now.st_ino == e.inode) return true;
    // Copied with its folder, the new file has another identity: it is the
    // one that took the name when its temporary is gone and the name holds
    // a file of its size.  Only a file of the set's own folder, never one
    // that a link leads to.
    struct stat temporary {};
    return !e.linked && !e.temporary.empty() && e.size >= 0 && S_ISREG(now.st_mode) && now.st_size == e.size &&
           ::lstat(e.temporary.c_str(), &temporary) != 0 && errno == ENOENT;
}

}  // namespace

std::vector<std::string> RollBack(const std::vector<Entry>& entries) {
    std::vector<std::string> lost;
    for (auto e = entries.rbegin(); e != entries.rend(); ++e) {
        const std::string file = Quoted(e->name);
        struct stat now {};
        const bool named = ::lstat(e->path.c_str(), &now) == 0;
        struct stat old {};
        if (!e->aside.empty() && ::lstat(e->aside.c_str(), &old) == 0) {
            if (named && SameFile(now, old)) {
                // A second link of the old file, which its name still shows:
                // nothing to put back.
                (void)::unlink(e->aside.c_str());
            } else if (::rename(e->aside.c_str(), e->path.c_str()) != 0) {
                const std::string reason = std::strerror(errno);
                const std::string aside = e->linked ? e->aside : setnames::FileNameOf(e->aside);
                lost.push_back(file + (named ? " is new" : " is missing") + " and the old one is " + Quoted(aside) +
                               " (" + reason + ")");
            }
        } else if (e->aside.empty() && named && IsNewFile(*e, now) && ::unlink(e->path.c_str()) != 0) {
            lost.push_back(file + " is new (" + std::strerror(errno) + ")");
        }
        if (!e->temporary.empty()) (void)::unlink(e->temporary.c_str());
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
    struct stat named {};
    // Still ours and empty: no replacement left anything in it.
    if (writable_ && ::fstat(fd_, &info) == 0 && info.st_size == 0 && info.st_nlink > 0 &&
        ::lstat(path_.c_str(), &named) == 0 && SameFile(info, named)) {
        ::unlink(path_.c_str());
    }
    ::close(fd_);
}

std::string SetJournal::Refusal(const std::string& why) const {
    return "Couldn't use the journal " + Quoted(path_) + " of the set " + Quoted(setnames::FileNameOf(setPath_)) +
           ": " + why + ". No file was changed.";
}

bool SetJournal::Exists() const {
    struct stat info {};
    return ::lstat(path_.c_str(), &info) == 0;
}

bool SetJournal::Take(std::string& failure) { return Open(O_RDWR | O_CREAT, failure); }

bool SetJournal::TakeToRead(std::string& failure) { return Open(O_RDONLY, failure); }

bool SetJournal::Open(int flags, std::string& failure) {
    const bool writing = (flags & O_RDWR) != 0;
    const auto until = std::chrono::steady_clock::now() + kWaitForOthers;
    for (;;) {
        // Neither a link nor a named pipe is followed or waited on.
        const int fd = ::open(path_.c_str(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
        if (fd < 0) {
            const int error = errno;
            if (!writing && error == ENOENT) return true;
            failure = Refusal(error == ELOOP    ? "it is a symbolic link"
                              : error == EISDIR ? "it is a folder"
                                                : std::strerror(error));
            return false;
        }
        struct stat opened {};
        if (::fstat(fd, &opened) != 0) {
            const int error = errno;
            ::close(fd);
            failure = Refusal(std::strerror(error));
            return false;
        }
        if (!S_ISREG(opened.st_mode)) {
            ::close(fd);
            failure = Refusal(S_ISDIR(opened.st_mode)    ? "it is a folder"
                              : S_ISFIFO(opened.st_mode) ? "it is a named pipe"
                                                         : "it is no regular file");
            return false;
        }
        // A file system that keeps no locks (a network share without its
        // lock service) leaves the journal unlocked, as it leaves every
        // other file; only a lock another program holds is waited for.
        const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (locked || errno != EWOULDBLOCK) {
            // The journal of that name still: the one who held it before
            // may have removed it in the meantime.
            struct stat named {};
            if (::lstat(path_.c_str(), &named) == 0 && SameFile(opened, named)) {
                fd_ = fd;
                writable_ = writing;
                return true;
            }
            ::close(fd);
            continue;
        }
        ::close(fd);
        if (std::chrono::steady_clock::now() >= until) {
            failure = Refusal("another program is replacing the set");
            return false;
        }
        std::this_thread::sleep_for(kWaitStep);
    }
}

bool SetJournal::Read(std::vector<setjournal::Entry>& entries, std::string& failure) const {
    entries.clear();
    if (fd_ < 0) return true;
    const auto refuse = [&](const std::string& why) {
        entries.clear();
        failure = Refusal(why);
        return false;
    };
    struct stat info {};
    if (::fstat(fd_, &info) != 0) return refuse(std::strerror(errno));
    if (info.st_size == 0) return true;
    // The header tells the version, and the version how large a journal
    // can be: a larger one is refused before it is read.
    std::string head;
    if (!ReadUpTo(fd_, sizeof kHeader - 1, head)) return refuse(std::strerror(errno));
    const bool current = head == kHeader;
    if (!current && head != kFirstHeader) {
        const bool cut = head.size() < sizeof kHeader - 1 && (std::string(kHeader).starts_with(head) ||
                                                              std::string(kFirstHeader).starts_with(head));
        return refuse(cut ? "it is cut short" : "it is no journal of a shapefile set");
    }
    const std::size_t largest = current ? kLargest : kLargestFirst;
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (size > largest) {
        return refuse("it holds " + std::to_string(size) + " bytes, more than the journal of a set can (" +
                      std::to_string(largest) + ")");
    }
    std::string bytes;
    if (!ReadUpTo(fd_, largest + 1, bytes)) return refuse(std::strerror(errno));
    if (bytes.size() > largest) return refuse("it grew while it was read");
    // Every field ends with a NUL; what follows the last one is a field
    // cut short.
    std::vector<std::string> fields;
    std::size_t at = sizeof kHeader - 1;
    for (std::size_t end = bytes.find('\0', at); end != std::string::npos; end = bytes.find('\0', at)) {
        fields.push_back(bytes.substr(at, end - at));
        at = end + 1;
    }
    bool whole = at == bytes.size();
    if (current && whole) {
        // Whole only with its end, which counts the entries.
        std::vector<std::int64_t> count;
        whole = !fields.empty() && fields.back().starts_with(kEnd);
        if (whole) {
            if (!ParseNumbers(fields.back().substr(sizeof kEnd - 1), 1, false, count)) return refuse("it is damaged");
            fields.pop_back();
            if (fields.size() % kFields != 0 || static_cast<std::uint64_t>(count[0]) != fields.size() / kFields) {
                return refuse("it is damaged");
            }
        }
    } else if (whole) {
        whole = fields.size() % kFields == 0;
    }
    if (!whole) {
        // Cut short when every entry before the cut is one a replacement
        // writes; damaged otherwise.
        std::vector<std::int64_t> numbers;
        for (std::size_t i = kFields - 1; i < fields.size(); i += kFields) {
            if (!ParseNumbers(fields[i], current ? 3 : 2, current, numbers)) return refuse("it is damaged");
        }
        return refuse("it is cut short");
    }
    if (fields.size() / kFields > kMostEntries) return refuse("it is damaged");
    const EntryCheck check(setPath_);
    for (std::size_t i = 0; i < fields.size(); i += kFields) {
        setjournal::Entry e;
        std::string why;
        const bool taken = current ? check.Check(fields[i], fields[i + 1], fields[i + 2], fields[i + 3], e, why)
                                   : check.CheckFirst(fields[i], fields[i + 1], fields[i + 2], fields[i + 3], e, why);
        if (!taken) return refuse(why);
        entries.push_back(std::move(e));
    }
    return true;
}

bool SetJournal::Write(const std::vector<setjournal::Entry>& entries) {
    std::string bytes = kHeader;
    const auto field = [&](const std::string& text) {
        bytes += text;
        bytes += '\0';
    };
    for (const setjournal::Entry& e : entries) {
        field(e.name);
        field(e.aside.empty() ? e.aside : setnames::FileNameOf(e.aside));
        field(e.temporary.empty() ? e.temporary : setnames::FileNameOf(e.temporary));
        field(std::to_string(e.device) + " " + std::to_string(e.inode) + " " + std::to_string(e.size));
    }
    field(kEnd + std::to_string(entries.size()));
    if (fd_ < 0 || !writable_ || ::ftruncate(fd_, 0) != 0 || !WriteAll(fd_, bytes) || ::fsync(fd_) != 0) {
        return false;
    }
    SyncFolder(setnames::FolderOf(path_));
    return true;
}

void SetJournal::Clear() {
    if (fd_ < 0) return;
    if (writable_) {
        // An empty journal tells of no replacement; it goes with its holder.
        const int emptied = ::ftruncate(fd_, 0);
        if (emptied == 0) (void)::fsync(fd_);
        return;
    }
    // Taken to read: it goes where the folder allows.  Where it stays, it
    // tells again only of what is undone already.
    struct stat opened {};
    struct stat named {};
    if (::fstat(fd_, &opened) == 0 && ::lstat(path_.c_str(), &named) == 0 && SameFile(opened, named)) {
        (void)::unlink(path_.c_str());
    }
}

bool SetJournal::Recover(std::string& failure) {
    std::vector<setjournal::Entry> entries;
    if (!Read(entries, failure)) return false;
    if (entries.empty()) {
        if (writable_) Clear();
        return true;
    }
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
