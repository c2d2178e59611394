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
#include <thread>

namespace {

// The first bytes of a journal; each entry follows as four fields, each
// ended by a NUL: the member's name in the set's folder, the old file's
// second name and the new file's temporary name (both in the set's folder,
// empty when there is none), and the new file's device, inode and size in
// decimal, followed by " 1" for a member written through its link and " 2"
// for a member removed once the new set is whole.  A field "end" and the
// number of entries tells that the journal is whole, and a last field
// "done" that the new set was whole.
//
// The journals of the program's earlier release wrote neither those marks
// nor "done", and kept a linked member's second name and temporary beside
// the file its link leads to: such a member is refused, never put back.
constexpr char kHeader[] = "polyport set journal 2\n";
// The journals of earlier versions: the same entries without the end, the
// three names as paths (absolute, or from the working folder), and only the
// device and inode.
constexpr char kFirstHeader[] = "polyport set journal 1\n";
static_assert(sizeof kHeader == sizeof kFirstHeader);
constexpr int kFields = 4;
constexpr char kEnd[] = "end ";
constexpr char kDone[] = "done";
constexpr char kThroughLink[] = "1";
constexpr char kWhenWhole[] = "2";

// What a journal can hold at most: an entry for each name a set's members
// can bear (each extension in every letter case), each name as long as the
// system allows (a path in the first version), and the numbers.  A hidden
// name is its member's name and 8 bytes more, so that an entry's names are
// at least 8 bytes short of three of the longest: room for the mark of a
// member written through its link; the end and "done" fit in the 32 bytes.
constexpr std::size_t kMostEntries = std::size(setjournal::kMemberExtensions) * 8;
constexpr std::size_t kLongestName = 255;
constexpr std::size_t kLongestPath = 4096;
constexpr std::size_t kNumbers = 3 * 20 + 3;
constexpr std::size_t kLargest = sizeof kHeader + kMostEntries * (3 * (kLongestName + 1) + kNumbers) + 32;
constexpr std::size_t kLargestFirst = sizeof kFirstHeader + kMostEntries * (3 * (kLongestPath + 1) + kNumbers);

// How long a replacement by another program is waited for.
constexpr auto kWaitForOthers = std::chrono::seconds(5);
constexpr auto kWaitStep = std::chrono::milliseconds(20);

// The test seam of the journal's writes.
int gWritesLeft = -1;
int gWriteError = 0;

// Whether a write of a journal may go on; false with errno set by the seam.
bool SeamAllowsWrite() {
    if (gWritesLeft == 0) {
        errno = gWriteError;
        return false;
    }
    if (gWritesLeft > 0) --gWritesLeft;
    return true;
}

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

// What is at a name of the folder, the name itself (no link followed).
bool StatAt(int folder, const std::string& name, struct stat& info) {
    return ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

// Removes a plain file of the folder by its name; a link, a folder or
// anything else of that name stays.
void RemovePlainAt(int folder, const std::string& name) {
    struct stat info {};
    if (StatAt(folder, name, info) && S_ISREG(info.st_mode)) (void)::unlinkat(folder, name.c_str(), 0);
}

// What a file that is no plain file is, for a message.
const char* KindOf(const struct stat& info) {
    if (S_ISLNK(info.st_mode)) return "a symbolic link";
    if (S_ISDIR(info.st_mode)) return "a folder";
    if (S_ISFIFO(info.st_mode)) return "a named pipe";
    return "no regular file";
}

// The text of the link of that name in the folder; empty when it cannot be
// read.
std::string LinkTextAt(int folder, const std::string& name) {
    char text[4096];
    const ssize_t n = ::readlinkat(folder, name.c_str(), text, sizeof text);
    return n > 0 && static_cast<std::size_t>(n) < sizeof text ? std::string(text, static_cast<std::size_t>(n))
                                                               : std::string();
}

void SyncFolder(int folder) {
    if (folder >= 0) (void)::fsync(folder);
}

bool WriteAll(int fd, const std::string& bytes, off_t at) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, at + static_cast<off_t>(done));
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

// The numbers of an entry of this version: device, inode and size, and the
// mark of how the member changes when there is one (`mark` is then "1" or
// "2", else empty).
bool ParseEntryNumbers(const std::string& text, std::vector<std::int64_t>& ids, std::string& mark) {
    mark.clear();
    if (ParseNumbers(text, 3, true, ids)) return true;
    const std::size_t blank = text.rfind(' ');
    if (blank == std::string::npos) return false;
    mark = text.substr(blank + 1);
    return (mark == kThroughLink || mark == kWhenWhole) && ParseNumbers(text.substr(0, blank), 3, true, ids);
}

// The checks of a journal's entries against the set it lies beside.
class EntryCheck {
public:
    EntryCheck(int dir, const std::string& setPath)
        : dir_(dir), folder_(setnames::FolderOf(setPath)), set_(setnames::FileNameOf(setPath)) {}

    // An entry of the journal as it is written now: names in the set's
    // folder.
    bool Check(const std::string& name, const std::string& aside, const std::string& temporary,
               const std::string& numbers, setjournal::Entry& e, std::string& why) const {
        if (!setjournal::IsMemberName(set_, name)) return NotOfTheSet(name, why);
        std::vector<std::int64_t> ids;
        std::string mark;
        if (!ParseEntryNumbers(numbers, ids, mark)) return Damaged(why);
        if (!mark.empty()) return CheckMarked(name, aside, temporary, ids, mark, e, why);
        // As the earlier release wrote it: a written member that is a link
        // had its hidden names beside the file the link leads to.
        if (!Resolve(name, !temporary.empty(), e, why)) return false;
        const std::string besides = setnames::FolderOf(e.path) + "/";
        if (!Hidden(aside, "second name", e, why) || !Hidden(temporary, "temporary", e, why)) return false;
        if (aside.empty() && temporary.empty()) return Damaged(why);
        e.aside = aside.empty() ? aside : besides + aside;
        e.temporary = temporary.empty() ? temporary : besides + temporary;
        e.change = temporary.empty() ? setjournal::Change::kRemoved : setjournal::Change::kWritten;
        e.device = static_cast<std::uint64_t>(ids[0]);
        e.inode = static_cast<std::uint64_t>(ids[1]);
        e.size = ids[2];
        return PutsBackOnlyItsOwn(e, why) && NotThroughALink(e, why) && PlainAside(e, why);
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
        e.change = temporary.empty() ? setjournal::Change::kRemoved : setjournal::Change::kWritten;
        e.device = static_cast<std::uint64_t>(ids[0]);
        e.inode = static_cast<std::uint64_t>(ids[1]);
        return PutsBackOnlyItsOwn(e, why) && NotThroughALink(e, why) && PlainAside(e, why);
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

    // An entry with its mark: a member written through its link (a second
    // name of its own in the set's folder, no temporary there), or one
    // removed once the new set is whole (no hidden name at all).
    bool CheckMarked(const std::string& name, const std::string& aside, const std::string& temporary,
                     const std::vector<std::int64_t>& ids, const std::string& mark, setjournal::Entry& e,
                     std::string& why) const {
        e.name = name;
        e.path = folder_ + "/" + name;
        const bool throughLink = mark == kThroughLink;
        if (!temporary.empty() || (!throughLink && !aside.empty())) return Damaged(why);
        if (!Hidden(aside, "second name", e, why)) return false;
        e.linked = throughLink;
        e.change = throughLink ? setjournal::Change::kWrittenThrough : setjournal::Change::kRemovedWhenWhole;
        e.aside = aside.empty() ? aside : folder_ + "/" + aside;
        e.device = static_cast<std::uint64_t>(ids[0]);
        e.inode = static_cast<std::uint64_t>(ids[1]);
        e.size = ids[2];
        return PlainAside(e, why);
    }

    // The file the member's name stands for: where a link of that name
    // points when the replacement wrote the member, the name itself for a
    // member it removed.  Only read, to tell what the journal means.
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
    // could go back over the file only while that file is the replacement's
    // new file or the old file itself, or is gone.  Any other file there is
    // none that this replacement wrote (a journal sent with a link to the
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

    // Nothing is removed or replaced where a link leads, whatever identity
    // the journal gives the file there: an entry of an earlier release
    // that put a linked member back beside the file its link leads to is
    // refused, the old file named for the person.
    static bool NotThroughALink(const setjournal::Entry& e, std::string& why) {
        if (!e.linked) return true;
        why = "its member " + Quoted(e.name) + " is a link to " + Quoted(e.path) +
              ", and no file that a link leads to is put back or removed";
        if (!e.aside.empty()) {
            why += " (the old file is " +
                   Quoted(setnames::FolderOf(e.aside) + "/" + Shown(setnames::FileNameOf(e.aside))) + ")";
        }
        return false;
    }

    // A second name goes back over a member only as the plain file that a
    // replacement made of the old one: a link there would make the member
    // lead out of its folder.
    bool PlainAside(const setjournal::Entry& e, std::string& why) const {
        if (e.aside.empty()) return true;
        const std::string aside = setnames::FileNameOf(e.aside);
        struct stat info {};
        if (!StatAt(dir_, aside, info) || S_ISREG(info.st_mode)) return true;
        why = "its second name " + Quoted(Shown(aside)) + " of " + Quoted(e.name) + " is " + KindOf(info) +
              ", which no replacement of the set makes";
        return false;
    }

    // An empty name, or one of the member's own hidden names.
    static bool Hidden(const std::string& hidden, const char* what, const setjournal::Entry& e, std::string& why) {
        if (hidden.empty() || setjournal::IsHiddenNameOf(hidden, setnames::FileNameOf(e.path))) return true;
        why = "its " + std::string(what) + " " + Quoted(Shown(hidden)) + " of " + Quoted(e.name) +
              " is no hidden name of that member";
        return false;
    }

    int dir_;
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

bool IsTheNewFile(const Entry& e, const struct stat& now) {
    return e.inode != 0 && now.st_dev == e.device && now.st_ino == e.inode;
}

// Whether the plain file at an entry's name is the new file of the
// replacement.
bool IsNewFile(int folder, const Entry& e, const struct stat& now) {
    if (!S_ISREG(now.st_mode)) return false;
    if (IsTheNewFile(e, now)) return true;
    // Copied with its folder, the new file has another identity: it is the
    // one that took the name when its temporary is gone and the name holds
    // a file of its size.
    struct stat temporary {};
    return !e.temporary.empty() && e.size >= 0 && now.st_size == e.size &&
           !StatAt(folder, setnames::FileNameOf(e.temporary), temporary) && errno == ENOENT;
}

// Puts back a member written through its link.  While its link leads to
// the new file (or to none any more), the old file, kept aside in the set's
// folder, takes the link's place, or, when the link led to no file before,
// the link goes; the file the link leads to is never touched.  A link that
// leads to the old file still keeps it, and the second name goes; a member
// gone since gets its old file back.
void PutBackThroughLink(int folder, const Entry& e, const struct stat& now, bool named, bool kept,
                        std::vector<std::string>& lost, std::vector<std::string>* notes) {
    const std::string aside = setnames::FileNameOf(e.aside);
    bool written = false;
    if (named && S_ISLNK(now.st_mode)) {
        struct stat reached {};
        written = ::fstatat(folder, e.name.c_str(), &reached, 0) == 0 ? IsTheNewFile(e, reached)
                                                                       : kept && errno == ENOENT;
    } else if (!named && kept) {
        written = true;
    }
    if (!written) {
        if (kept) (void)::unlinkat(folder, aside.c_str(), 0);
        return;
    }
    const std::string text = named ? LinkTextAt(folder, e.name) : std::string();
    const int done = kept ? ::renameat(folder, aside.c_str(), folder, e.name.c_str())
                          : ::unlinkat(folder, e.name.c_str(), 0);
    if (done != 0) {
        lost.push_back(Quoted(e.name) + (named ? " leads to the new file" : " is missing") +
                       (kept ? " and the old one is " + Quoted(aside) : std::string()) + " (" +
                       std::strerror(errno) + ")");
        return;
    }
    if (notes == nullptr || !named) return;
    notes->push_back(kept ? Quoted(e.name) + " holds its old file again in place of its link to " + Quoted(text) +
                                ", whose file keeps what the export wrote"
                          : Quoted(e.name) + ", a link to " + Quoted(text) +
                                ", which led to no file before, was removed; that file keeps what the export wrote");
}

}  // namespace

std::vector<std::string> RollBack(int folder, const std::vector<Entry>& entries, std::vector<std::string>* notes) {
    std::vector<std::string> lost;
    for (auto e = entries.rbegin(); e != entries.rend(); ++e) {
        const std::string file = Quoted(e->name);
        const std::string aside = setnames::FileNameOf(e->aside);
        struct stat now {};
        const bool named = StatAt(folder, e->name, now);
        struct stat old {};
        const bool kept = !aside.empty() && StatAt(folder, aside, old);
        if (kept && !S_ISREG(old.st_mode)) {
            // Only the plain file a replacement made goes back over a member.
            lost.push_back(file + (named ? " is new" : " is missing") + " and its second name " + Quoted(aside) +
                           " is " + KindOf(old));
        } else if (e->change == Change::kWrittenThrough) {
            PutBackThroughLink(folder, *e, now, named, kept, lost, notes);
        } else if (e->change == Change::kRemovedWhenWhole) {
            // Never touched before the new set is whole.
        } else if (kept) {
            if (named && SameFile(now, old)) {
                // A second link of the old file, which its name still shows:
                // nothing to put back.
                (void)::unlinkat(folder, aside.c_str(), 0);
            } else if (::renameat(folder, aside.c_str(), folder, e->name.c_str()) != 0) {
                lost.push_back(file + (named ? " is new" : " is missing") + " and the old one is " + Quoted(aside) +
                               " (" + std::strerror(errno) + ")");
            }
        } else if (aside.empty() && named && IsNewFile(folder, *e, now) &&
                   ::unlinkat(folder, e->name.c_str(), 0) != 0) {
            lost.push_back(file + " is new (" + std::strerror(errno) + ")");
        }
        if (!e->temporary.empty()) RemovePlainAt(folder, setnames::FileNameOf(e->temporary));
    }
    return lost;
}

void FinishWhole(int folder, const std::vector<Entry>& entries, const std::function<void()>& step) {
    for (const Entry& e : entries) {
        for (const std::string* hidden : {&e.aside, &e.temporary}) {
            if (hidden->empty()) continue;
            if (step) step();
            RemovePlainAt(folder, setnames::FileNameOf(*hidden));
        }
    }
    for (const Entry& e : entries) {
        if (e.change != Change::kRemovedWhenWhole) continue;
        struct stat gone {};
        if (!StatAt(folder, e.name, gone) || S_ISREG(gone.st_mode) || S_ISDIR(gone.st_mode)) continue;
        // Not a name of a member written, in a file system that ignores
        // letter case.
        bool written = false;
        for (const Entry& other : entries) {
            struct stat info {};
            written = written || (other.change != Change::kRemovedWhenWhole && other.change != Change::kRemoved &&
                                  StatAt(folder, other.name, info) && SameFile(info, gone));
        }
        if (written) continue;
        if (step) step();
        (void)::unlinkat(folder, e.name.c_str(), 0);
    }
}

}  // namespace setjournal

SetJournal::SetJournal(const std::string& path) : SetJournal(-1, path) {
    folder_ = ::open(setnames::FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ownsFolder_ = folder_ >= 0;
    if (folder_ < 0) folderError_ = errno;
}

SetJournal::SetJournal(int folder, const std::string& path)
    : setPath_(path),
      name_("." + setnames::FileNameOf(path) + ".journal"),
      path_(setnames::FolderOf(path) + "/" + name_),
      folder_(folder),
      folderError_(folder < 0 ? ENOENT : 0) {}

SetJournal::~SetJournal() {
    if (fd_ >= 0) {
        struct stat info {};
        struct stat named {};
        // Still ours and empty: no replacement left anything in it.
        if (writable_ && ::fstat(fd_, &info) == 0 && info.st_size == 0 && info.st_nlink > 0 &&
            StatAt(folder_, name_, named) && SameFile(info, named)) {
            ::unlinkat(folder_, name_.c_str(), 0);
        }
        ::close(fd_);
    }
    if (ownsFolder_) ::close(folder_);
}

void SetJournal::FailWritesAfterForTesting(int writes, int error) {
    gWritesLeft = writes;
    gWriteError = error;
}

std::string SetJournal::Refusal(const std::string& why) const {
    return "Couldn't use the journal " + Quoted(path_) + " of the set " + Quoted(setnames::FileNameOf(setPath_)) +
           ": " + why + ". No file was changed.";
}

bool SetJournal::Exists() const {
    struct stat info {};
    return folder_ >= 0 && StatAt(folder_, name_, info);
}

bool SetJournal::Take(std::string& failure) { return Open(O_RDWR | O_CREAT, failure); }

bool SetJournal::TakeToRead(std::string& failure) { return Open(O_RDONLY, failure); }

bool SetJournal::Open(int flags, std::string& failure) {
    const bool writing = (flags & O_RDWR) != 0;
    if (folder_ < 0) {
        if (!writing && folderError_ == ENOENT) return true;
        failure = Refusal(std::strerror(folderError_));
        return false;
    }
    const auto until = std::chrono::steady_clock::now() + kWaitForOthers;
    for (;;) {
        // Neither a link nor a named pipe is followed or waited on.
        const int fd = ::openat(folder_, name_.c_str(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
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
            if (StatAt(folder_, name_, named) && SameFile(opened, named)) {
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

bool SetJournal::Read(std::vector<setjournal::Entry>& entries, std::string& failure, bool* whole) const {
    entries.clear();
    if (whole != nullptr) *whole = false;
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
    bool complete = at == bytes.size();
    bool done = false;
    if (current && complete) {
        // The new set was whole once the end is followed by "done".
        done = fields.size() >= 2 && fields.back() == kDone && fields[fields.size() - 2].starts_with(kEnd);
        if (done) fields.pop_back();
        // Whole only with its end, which counts the entries.
        std::vector<std::int64_t> count;
        complete = !fields.empty() && fields.back().starts_with(kEnd);
        if (complete) {
            if (!ParseNumbers(fields.back().substr(sizeof kEnd - 1), 1, false, count)) return refuse("it is damaged");
            fields.pop_back();
            if (fields.size() % kFields != 0 || static_cast<std::uint64_t>(count[0]) != fields.size() / kFields) {
                return refuse("it is damaged");
            }
        }
    } else if (complete) {
        complete = fields.size() % kFields == 0;
    }
    if (!complete) {
        // Cut short when every entry before the cut is one a replacement
        // writes; damaged otherwise.
        std::vector<std::int64_t> numbers;
        std::string mark;
        for (std::size_t i = kFields - 1; i < fields.size(); i += kFields) {
            const bool written = current ? ParseEntryNumbers(fields[i], numbers, mark)
                                         : ParseNumbers(fields[i], 2, false, numbers);
            if (!written) return refuse("it is damaged");
        }
        return refuse("it is cut short");
    }
    if (fields.size() / kFields > kMostEntries) return refuse("it is damaged");
    const EntryCheck check(folder_, setPath_);
    for (std::size_t i = 0; i < fields.size(); i += kFields) {
        setjournal::Entry e;
        std::string why;
        const bool taken = current ? check.Check(fields[i], fields[i + 1], fields[i + 2], fields[i + 3], e, why)
                                   : check.CheckFirst(fields[i], fields[i + 1], fields[i + 2], fields[i + 3], e, why);
        if (!taken) return refuse(why);
        entries.push_back(std::move(e));
    }
    if (whole != nullptr) *whole = done;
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
        std::string numbers = std::to_string(e.device) + " " + std::to_string(e.inode) + " " + std::to_string(e.size);
        if (e.change == setjournal::Change::kWrittenThrough) numbers += std::string(" ") + kThroughLink;
        if (e.change == setjournal::Change::kRemovedWhenWhole) numbers += std::string(" ") + kWhenWhole;
        field(numbers);
    }
    field(kEnd + std::to_string(entries.size()));
    if (fd_ < 0 || !writable_) {
        errno = EBADF;
        return false;
    }
    if (!SeamAllowsWrite() || ::ftruncate(fd_, 0) != 0 || !WriteAll(fd_, bytes, 0) || ::fsync(fd_) != 0) return false;
    SyncFolder(folder_);
    return true;
}

bool SetJournal::MarkWhole() {
    struct stat info {};
    if (fd_ < 0 || !writable_ || ::fstat(fd_, &info) != 0) {
        if (fd_ < 0 || !writable_) errno = EBADF;
        return false;
    }
    const std::string mark = std::string(kDone) + '\0';
    if (SeamAllowsWrite() && WriteAll(fd_, mark, info.st_size) && ::fsync(fd_) == 0) return true;
    // The journal as it was: it still tells how to put the old set back.
    const int error = errno;
    if (::ftruncate(fd_, info.st_size) == 0) (void)::fsync(fd_);
    errno = error;
    return false;
}

bool SetJournal::Clear() {
    if (fd_ < 0) return true;
    if (writable_) {
        // An empty journal tells of no replacement; it goes with its holder.
        return SeamAllowsWrite() && ::ftruncate(fd_, 0) == 0 && ::fsync(fd_) == 0;
    }
    // Taken to read: it goes where the folder allows.  Where it stays, it
    // tells again only of what is undone already.
    struct stat opened {};
    struct stat named {};
    if (::fstat(fd_, &opened) == 0 && StatAt(folder_, name_, named) && SameFile(opened, named)) {
        (void)::unlinkat(folder_, name_.c_str(), 0);
    }
    return true;
}

bool SetJournal::Recover(std::string& failure, std::vector<std::string>* notes) {
    std::vector<setjournal::Entry> entries;
    bool whole = false;
    if (!Read(entries, failure, &whole)) return false;
    if (entries.empty()) {
        if (writable_) Clear();
        return true;
    }
    if (whole) {
        // Killed after the new set was whole: only the old files go.
        setjournal::FinishWhole(folder_, entries);
        SyncFolder(folder_);
        Clear();
        return true;
    }
    std::vector<std::string> undone;
    const std::vector<std::string> lost = setjournal::RollBack(folder_, entries, &undone);
    SyncFolder(folder_);
    const std::string name = Quoted(setnames::FileNameOf(setPath_));
    if (notes != nullptr && !undone.empty()) {
        std::string note = "The set " + name + " was put back as it was before an export that was cut short: ";
        for (std::size_t i = 0; i < undone.size(); ++i) note += (i > 0 ? "; " : "") + undone[i];
        notes->push_back(note + ".");
    }
    if (lost.empty()) {
        Clear();
        return true;
    }
    failure = "The set " + name + " on disk is mixed: ";
    for (std::size_t i = 0; i < lost.size(); ++i) failure += (i > 0 ? "; " : "") + lost[i];
    failure += ". The next export or import of " + name + " puts the old files back.";
    return false;
}
