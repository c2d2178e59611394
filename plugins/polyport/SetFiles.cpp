#include "plugins/polyport/SetFiles.h"

#include "plugins/polyport/SetJournal.h"
#include "plugins/polyport/SetNames.h"

#include "kit/files/fmgr.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <random>

namespace {

// The test seams: renames and links that may still succeed, and the error
// after them; the function told of each step.
int gRenamesLeft = -1;
int gRenameError = 0;
void (*gStepHook)(int) = nullptr;
int gSteps = 0;

void Moment() {
    if (gStepHook != nullptr) gStepHook(gSteps++);
}

// A rename or link of the replacement, through the seams; 0 or -1 with
// errno set, as the system calls answer.
template <class Call>
int Step(Call call) {
    Moment();
    if (gRenamesLeft == 0) {
        errno = gRenameError;
        return -1;
    }
    if (gRenamesLeft > 0) --gRenamesLeft;
    return call();
}

using setjournal::HiddenPrefixOf;

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// What is at a name of the folder, the name itself (no link followed).
bool StatAt(int folder, const std::string& name, struct stat& info) {
    return ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

// A hidden name for `file` in the folder: the prefix and six letters or
// digits.
std::string RandomHiddenName(const std::string& file) {
    static std::mt19937_64 random{std::random_device{}()};
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string name = HiddenPrefixOf(file);
    for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    return name;
}

// A hidden name for `file` that no file of the folder bears.
std::string FreeHiddenName(int folder, const std::string& file) {
    for (;;) {
        const std::string name = RandomHiddenName(file);
        struct stat info {};
        if (!StatAt(folder, name, info)) return name;
    }
}

// Makes a new hidden file of `file` in the folder, open for writing, with
// the permissions given less the umask; -1 with errno set when it cannot.
int CreateHidden(int folder, const std::string& file, int permissions, std::string& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = RandomHiddenName(file);
        const int fd = ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                static_cast<mode_t>(permissions));
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Removes a file of the folder that this replacement made and still holds
// open (`fd`), while the name still is that file.
void RemoveOwn(int folder, const std::string& name, int fd) {
    struct stat made {};
    struct stat named {};
    if (::fstat(fd, &made) == 0 && StatAt(folder, name, named) && SameFile(made, named)) {
        (void)::unlinkat(folder, name.c_str(), 0);
    }
}

// Holds a file of the folder against other writers' clearing of leftovers;
// -1 when it cannot be opened.
int HoldAt(int folder, const std::string& name) {
    const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd >= 0) (void)::flock(fd, LOCK_EX | LOCK_NB);
    return fd;
}

// Copies the plain file of that name in `from` into the open file `to` and
// has it on disk; 0, or the error number.
int CopyInto(int from, const std::string& name, int to) {
    const int source = ::openat(from, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (source < 0) return errno;
    int error = 0;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(source, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n < 0) error = errno;
            break;
        }
        for (ssize_t done = 0; done < n && error == 0;) {
            const ssize_t w = ::write(to, buffer + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                error = w < 0 ? errno : ENOSPC;
                break;
            }
            done += w;
        }
        if (error != 0) break;
    }
    ::close(source);
    if (error == 0 && ::fsync(to) != 0) error = errno;
    return error;
}

// Removes the hidden files of the folder with this prefix (the prefix and
// six letters or digits) that are plain files nobody holds any more: the
// leftovers of writes that ended before their file was put in place.
void RemoveUnheld(int folder, const std::string& prefix) {
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (dir == nullptr) {
        if (listing >= 0) ::close(listing);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() != prefix.size() + 6 || !name.starts_with(prefix) ||
            !std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                         [](char c) { return std::isalnum(static_cast<unsigned char>(c)); })) {
            continue;
        }
        const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat opened {};
        // Only a plain file that nobody holds, and still the one of that
        // name when it goes.
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            RemoveOwn(folder, name, fd);
        }
        ::close(fd);
    }
    ::closedir(dir);
}

// The identity of an open folder.
bool SameFolder(int a, int b) {
    struct stat first {};
    struct stat second {};
    return ::fstat(a, &first) == 0 && ::fstat(b, &second) == 0 && SameFile(first, second);
}

}  // namespace

void SetFiles::FailRenamesAfterForTesting(int renames, int error) {
    gRenamesLeft = renames;
    gRenameError = error;
}

void SetFiles::OnStepForTesting(void (*hook)(int step)) {
    gStepHook = hook;
    gSteps = 0;
}

SetFiles::SetFiles(std::string path) : path_(std::move(path)) {
    folder_ = ::open(setnames::FolderOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_ < 0) folderError_ = errno;
    // First a replacement that was cut short goes back, while no other
    // export of the set may start one; then the temporaries that writes of
    // this set left in its folder (a full disk, a killed program) and no
    // running export still holds go.  The second names of the old members
    // stay as long as the journal that tells of them.
    SetJournal journal(folder_, path_);
    std::string refused;
    if (!journal.Take(refused)) {
        // A folder that cannot be written without a journal in it: the
        // first member says so.
        if (journal.Exists()) failure_ = refused;
        return;
    }
    if (!journal.Recover(refused, &notes_)) {
        failure_ = refused;
        return;
    }
    for (const char* extension : setjournal::kMemberExtensions) {
        RemoveUnheld(folder_, HiddenPrefixOf(MemberPath(extension)));
    }
}

SetFiles::~SetFiles() {
    for (Member& member : members_) {
        if (member.stream) member.stream->Close();
        if (member.held >= 0) {
            if (!committed_) RemoveOwn(member.FolderIn(folder_), member.temporary, member.held);
            ::close(member.held);
        }
        if (member.targetFolder >= 0) ::close(member.targetFolder);
    }
    if (folder_ >= 0) ::close(folder_);
}

bool SetFiles::Recover(const std::string& path, std::string& failure, std::vector<std::string>* notes) {
    // Reading needs no write: a journal that tells of nothing to put back
    // leaves the folder as it is.
    SetJournal journal(path);
    return journal.TakeToRead(failure) && journal.Recover(failure, notes);
}

void SetFiles::Fail(const char* verb, const std::string& file, const std::string& reason) {
    if (!failure_.empty()) return;
    failure_ = std::string("Couldn't ") + verb + " " + Quoted(file) + (reason.empty() ? "." : ": " + reason + ".");
    // Unless a replacement left the set mixed, the old set is as it was.
    if (state_.empty()) state_ = Untouched();
}

void SetFiles::Fail(const char* verb, const std::string& file, int error) {
    Fail(verb, file, error != 0 ? std::string(std::strerror(error)) : std::string());
}

std::string SetFiles::Failure() const {
    if (failure_.empty()) return failure_;
    return state_.empty() ? failure_ : failure_ + " " + state_;
}

std::string SetFiles::InFolder(const std::string& name) const { return setnames::FolderOf(path_) + "/" + name; }

std::string SetFiles::Untouched() const {
    const std::string name = setnames::FileNameOf(path_);
    bool old = !OtherMembers().empty();
    for (const Member& member : members_) {
        struct stat info {};
        old = old || (folder_ >= 0 && StatAt(folder_, member.name, info));
    }
    return old ? "The old set " + Quoted(name) + " is on disk as it was."
               : "No file of the set " + Quoted(name) + " was written.";
}

bool SetFiles::LeadsTo(const Member& member, const std::string& name) const {
    return member.targetName == name && SameFolder(member.FolderIn(folder_), folder_);
}

ShapeStream* SetFiles::Open(const std::string& extension) {
    if (!failure_.empty()) return nullptr;
    const std::string path = MemberPath(extension);
    if (folder_ < 0) {
        Fail("write", path, folderError_);
        return nullptr;
    }
    Member member;
    member.extension = extension;
    member.name = setnames::FileNameOf(path);
    member.target = path;
    member.targetName = member.name;
    const auto refuse = [&](const std::string& reason) -> ShapeStream* {
        if (member.targetFolder >= 0) ::close(member.targetFolder);
        Fail("write", path, reason);
        return nullptr;
    };
    // A link is written where it leads: that file's folder is opened once.
    struct stat own {};
    member.linked = StatAt(folder_, member.name, own) && S_ISLNK(own.st_mode);
    if (member.linked) {
        std::string reason;
        if (!FMGR_FollowLinks(path, &member.target, &reason)) return refuse(reason);
        member.targetFolder =
            ::open(setnames::FolderOf(member.target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (member.targetFolder < 0) return refuse(std::strerror(errno));
        member.targetName = setnames::FileNameOf(member.target);
    }
    // Two members linked to one file would leave it holding the last one;
    // a member linked to the journal would write over it.
    for (const Member& other : members_) {
        if (other.targetName == member.targetName &&
            SameFolder(other.FolderIn(folder_), member.FolderIn(folder_))) {
            return refuse("it and " + Quoted(MemberPath(other.extension)) + " lead to one file, " +
                          Quoted(member.target));
        }
    }
    const SetJournal journal(folder_, path_);
    if (LeadsTo(member, setnames::FileNameOf(journal.Path()))) {
        return refuse("it and " + Quoted(journal.Path()) + " lead to one file, " + Quoted(member.target));
    }
    // Hidden beside the final file, so that the rename stays in its folder,
    // and held while it exists; a file like any other the person writes,
    // readable as the umask allows.
    const int folder = member.FolderIn(folder_);
    member.held = CreateHidden(folder, member.target, 0666, member.temporary);
    if (member.held < 0) return refuse(std::strerror(errno));
    (void)::flock(member.held, LOCK_EX | LOCK_NB);
    member.stream = std::make_unique<ShapeStream>();
    if (!member.stream->OpenForWriting(::dup(member.held))) Fail("write", path, member.stream->Error());
    // The new file keeps the old one's permissions.
    struct stat old {};
    if (::fstatat(folder, member.targetName.empty() ? "." : member.targetName.c_str(), &old, 0) == 0 &&
        S_ISREG(old.st_mode)) {
        (void)::fchmod(member.held, old.st_mode & 07777);
    }
    members_.push_back(std::move(member));
    return members_.back().stream.get();
}

bool SetFiles::Close(ShapeStream* stream) {
    for (Member& member : members_) {
        if (member.stream.get() != stream) continue;
        // Whole on the disk before it may take an old file's place.
        stream->Sync();
        stream->Close();
        member.whole = stream->IsGood();
        if (!member.whole) Fail("write", MemberPath(member.extension), stream->Error());
        return member.whole;
    }
    return false;
}

std::vector<std::string> SetFiles::OtherMembers() const {
    // Members whose extension differs in letter case, and members this set
    // does not have; no folder of such a name.
    std::vector<std::string> others;
    if (folder_ < 0) return others;
    const std::string name = setnames::FileNameOf(path_);
    const int listing = ::openat(folder_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (dir == nullptr) {
        if (listing >= 0) ::close(listing);
        return others;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string file = entry->d_name;
        if (!setjournal::IsMemberName(name, file)) continue;
        const std::string extension = file.substr(name.size());
        bool written = false;
        for (const Member& m : members_) written = written || m.extension == extension;
        struct stat info {};
        if (!written && StatAt(folder_, file, info) && !S_ISDIR(info.st_mode)) others.push_back(file);
    }
    ::closedir(dir);
    std::sort(others.begin(), others.end());
    return others;
}

bool SetFiles::Commit() {
    if (!failure_.empty()) return false;
    for (const Member& member : members_) {
        if (!member.whole) {
            Fail("write", MemberPath(member.extension), 0);
            return false;
        }
    }
    // A member whose link leads to a member that the new set no longer has
    // would take that file's name and then go aside with it: the new set
    // would lack it and the other name would hold it.
    const std::vector<std::string> others = OtherMembers();
    for (const std::string& other : others) {
        for (const Member& member : members_) {
            if (!LeadsTo(member, other)) continue;
            Fail("write", MemberPath(member.extension),
                 "it and " + Quoted(InFolder(other)) + " lead to one file, " + Quoted(member.target));
            return false;
        }
    }
    SetJournal journal(folder_, path_);
    std::string reason;
    if (!journal.Take(reason)) {
        failure_ = reason;
        return false;
    }
    // A replacement cut short since this set began goes back first; then
    // the files of the set's name are as the replacement finds them.
    if (!journal.Recover(failure_, &notes_)) return false;
    const std::vector<std::string> dropped = OtherMembers();

    // What each entry takes: its member (-1 for a file the new set drops),
    // whether the old file moves aside (no second link) and whether its
    // second name is a copy (a linked file the system does not let link).
    struct Plan {
        int member = -1;
        bool moves = false;
        bool copied = false;
        mode_t mode = 0;
    };
    std::vector<setjournal::Entry> entries;
    std::vector<Plan> plans;
    std::vector<int> holds;
    bool journalled = false;
    auto release = [&] {
        for (const int fd : holds) ::close(fd);
        holds.clear();
    };
    // The files that links lead to get their old files back while they hold
    // this replacement's new ones; the rest is put back in the set's folder.
    auto putBackThroughLinks = [&] {
        for (std::size_t i = entries.size(); i-- > 0;) {
            if (plans[i].member < 0 || !members_[static_cast<std::size_t>(plans[i].member)].linked) continue;
            const Member& m = members_[static_cast<std::size_t>(plans[i].member)];
            struct stat now {};
            struct stat made {};
            if (!StatAt(m.targetFolder, m.targetName, now) || ::fstat(m.held, &made) != 0 || !SameFile(now, made)) {
                continue;
            }
            if (entries[i].aside.empty()) {
                (void)::unlinkat(m.targetFolder, m.targetName.c_str(), 0);
                continue;
            }
            const std::string aside = setnames::FileNameOf(entries[i].aside);
            if (!plans[i].copied) {
                (void)::renameat(folder_, aside.c_str(), m.targetFolder, m.targetName.c_str());
                continue;
            }
            std::string again;
            const int fd = CreateHidden(m.targetFolder, m.target, 0600, again);
            if (fd < 0) continue;
            if (::fchmod(fd, plans[i].mode) != 0 || CopyInto(folder_, aside, fd) != 0 ||
                ::renameat(m.targetFolder, again.c_str(), m.targetFolder, m.targetName.c_str()) != 0) {
                RemoveOwn(m.targetFolder, again, fd);
            }
            ::close(fd);
        }
    };
    auto fail = [&](const char* verb, const std::string& file, int error) {
        putBackThroughLinks();
        std::vector<std::string> relinked;
        const std::vector<std::string> lost = setjournal::RollBack(folder_, entries, &relinked);
        ::fsync(folder_);
        const std::string name = Quoted(setnames::FileNameOf(path_));
        const auto joined = [](const std::vector<std::string>& parts) {
            std::string text;
            for (std::size_t i = 0; i < parts.size(); ++i) text += (i > 0 ? "; " : "") + parts[i];
            return text;
        };
        if (lost.empty()) {
            journal.Clear();
            // A link whose file could not take its old one back gave way to it.
            if (!relinked.empty()) state_ = "The old set " + name + " is on disk again: " + joined(relinked) + ".";
        } else {
            state_ = "The set " + name + " on disk is mixed: " + joined(lost);
            state_ += journalled ? ". The next export or import of " + name + " puts the old files back." : ".";
            if (!relinked.empty()) state_ += " " + joined(relinked) + ".";
        }
        release();
        Fail(verb, file, error);
        return false;
    };
    // The old members under second names in the set's folder.  A second
    // link leaves the old file at its name until the new one replaces it in
    // one step; where the file system has no links the old file will move
    // aside, and the old file a link leads to is copied.
    for (std::size_t k = 0; k < members_.size(); ++k) {
        const Member& member = members_[k];
        setjournal::Entry& e = entries.emplace_back();
        Plan& plan = plans.emplace_back();
        plan.member = static_cast<int>(k);
        e.name = member.name;
        e.path = InFolder(member.name);
        e.linked = member.linked;
        e.change = member.linked ? setjournal::Change::kWrittenThrough : setjournal::Change::kWritten;
        if (!member.linked) e.temporary = InFolder(member.temporary);
        struct stat made {};
        if (::fstat(member.held, &made) == 0) {
            e.device = static_cast<std::uint64_t>(made.st_dev);
            e.inode = static_cast<std::uint64_t>(made.st_ino);
            e.size = static_cast<std::int64_t>(made.st_size);
        }
        const int folder = member.FolderIn(folder_);
        const std::string file = member.targetName.empty() ? "." : member.targetName;
        struct stat info {};
        if (!StatAt(folder, file, info)) {
            if (errno != ENOENT) return fail("replace", member.target, errno);
            continue;
        }
        // A folder cannot be replaced by a file.
        if (S_ISDIR(info.st_mode)) return fail("replace", member.target, EISDIR);
        plan.mode = info.st_mode & 07777;
        for (;;) {
            const std::string aside = FreeHiddenName(folder_, member.name);
            if (Step([&] { return ::linkat(folder, file.c_str(), folder_, aside.c_str(), 0); }) == 0) {
                e.aside = InFolder(aside);
                holds.push_back(HoldAt(folder_, aside));
            } else if (errno == EEXIST) {
                continue;
            } else if (!member.linked) {
                e.aside = InFolder(aside);
                plan.moves = true;
            } else {
                // On another disk, or not the person's to link: a copy.
                std::string copy;
                const int fd = CreateHidden(folder_, member.name, 0600, copy);
                if (fd < 0) return fail("replace", member.target, errno);
                e.aside = InFolder(copy);
                plan.copied = true;
                holds.push_back(fd);
                (void)::flock(fd, LOCK_EX | LOCK_NB);
                const int error = ::fchmod(fd, plan.mode) == 0 ? CopyInto(folder, file, fd) : errno;
                if (error != 0) return fail("replace", member.target, error);
            }
            break;
        }
    }
    // The files the new set no longer has: plain files go aside; a link or
    // other special file stays until the new set is whole, as no second
    // name that is a link ever goes back over a member.
    for (const std::string& other : dropped) {
        setjournal::Entry& e = entries.emplace_back();
        plans.emplace_back();
        e.name = other;
        e.path = InFolder(other);
        struct stat info {};
        if (StatAt(folder_, other, info) && !S_ISREG(info.st_mode)) {
            e.change = setjournal::Change::kRemovedWhenWhole;
            continue;
        }
        e.change = setjournal::Change::kRemoved;
        e.aside = InFolder(FreeHiddenName(folder_, other));
        plans.back().moves = true;
    }
    if (!journal.Write(entries)) return fail("write", journal.Path(), errno);
    journalled = true;
    Moment();
    // From here on a program killed leaves the journal, and the next export
    // or import of the set puts the old set back.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const setjournal::Entry& e = entries[i];
        if (!plans[i].moves) continue;
        const std::string aside = setnames::FileNameOf(e.aside);
        if (Step([&] { return ::renameat(folder_, e.name.c_str(), folder_, aside.c_str()); }) != 0) {
            const int error = errno;
            // Gone already: the same file as a member in a file system that
            // ignores letter case.
            if (error == ENOENT && plans[i].member < 0) continue;
            return fail(plans[i].member < 0 ? "remove" : "replace", e.path, error);
        }
        holds.push_back(HoldAt(folder_, aside));
    }
    // The new set in place: first in the set's folder, then where links
    // lead.
    for (const bool linked : {false, true}) {
        for (const Member& member : members_) {
            if (member.linked != linked) continue;
            const int folder = member.FolderIn(folder_);
            if (Step([&] {
                    return ::renameat(folder, member.temporary.c_str(), folder, member.targetName.c_str());
                }) != 0) {
                return fail("replace", member.target, errno);
            }
        }
    }
    ::fsync(folder_);
    for (const Member& member : members_) {
        if (member.linked) ::fsync(member.targetFolder);
    }
    // The new set is whole: so the journal says before any old file goes.
    if (!journal.MarkWhole()) return fail("write", journal.Path(), errno);
    committed_ = true;
    Moment();
    setjournal::FinishWhole(folder_, entries, &Moment);
    // A journal that cannot be emptied says that the set is whole: the next
    // export or import of the set only empties it.
    (void)journal.Clear();
    release();
    return true;
}
