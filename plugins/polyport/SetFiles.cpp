#include "plugins/polyport/SetFiles.h"

#include "plugins/polyport/SetJournal.h"
#include "plugins/polyport/SetNames.h"

#include "kit/core/err.h"
#include "kit/files/file.h"
#include "kit/files/fmgr.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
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

// The file that a member's name stands for: where a symbolic link points.
std::string TargetOf(const std::string& file, std::string* reason = nullptr) {
    std::string target;
    if (!FMGR_FollowLinks(file, &target, reason)) return std::string();
    return target;
}

// A name for the old file beside it that no file bears.
std::string NewAside(const std::string& file) {
    static std::mt19937_64 random{std::random_device{}()};
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (;;) {
        std::string aside = setnames::FolderOf(file) + "/" + HiddenPrefixOf(file);
        for (int i = 0; i < 6; ++i) aside += kLetters[random() % (sizeof kLetters - 1)];
        struct stat info {};
        if (::lstat(aside.c_str(), &info) != 0) return aside;
    }
}

// Holds a file against other writers' clearing of leftovers; -1 when it
// cannot be opened.
int Hold(const std::string& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd >= 0) (void)::flock(fd, LOCK_EX | LOCK_NB);
    return fd;
}

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

// Whether two paths name one entry of one folder, however they are spelt.
bool SameName(const std::string& a, const std::string& b) {
    if (setnames::FileNameOf(a) != setnames::FileNameOf(b)) return false;
    struct stat first {};
    struct stat second {};
    return ::stat(setnames::FolderOf(a).c_str(), &first) == 0 && ::stat(setnames::FolderOf(b).c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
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
    // First a replacement that was cut short goes back, while no other
    // export of the set may start one; then the temporaries that writes of
    // this set left (a full disk, a killed program) and no running export
    // still holds go.  The second names of the old members stay as long as
    // the journal that tells of them.
    SetJournal journal(path_);
    std::string refused;
    if (!journal.Take(refused)) {
        // A folder that cannot be written without a journal in it: the
        // first member says so.
        if (journal.Exists()) failure_ = refused;
        return;
    }
    if (!journal.Recover(refused)) {
        failure_ = refused;
        return;
    }
    for (const char* extension : setjournal::kMemberExtensions) {
        const std::string member = MemberPath(extension);
        const std::string target = TargetOf(member);
        const std::string file = target.empty() ? member : target;
        FILE_RemoveUnheldUnique(setnames::FolderOf(file), HiddenPrefixOf(file));
        if (file != member) FILE_RemoveUnheldUnique(setnames::FolderOf(member), HiddenPrefixOf(member));
    }
}

SetFiles::~SetFiles() {
    for (Member& member : members_) {
        if (member.stream) member.stream->Close();
        if (!committed_ && !member.temporary.empty()) std::remove(member.temporary.c_str());
        if (member.held != nullptr) FILE_Dispose(member.held);
    }
}

bool SetFiles::Recover(const std::string& path, std::string& failure) {
    // Reading needs no write: a journal that tells of nothing to put back
    // leaves the folder as it is.
    SetJournal journal(path);
    return journal.TakeToRead(failure) && journal.Recover(failure);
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

std::string SetFiles::Untouched() const {
    const std::string name = setnames::FileNameOf(path_);
    bool old = !OtherMembers().empty();
    for (const Member& member : members_) {
        struct stat info {};
        old = old || ::lstat(MemberPath(member.extension).c_str(), &info) == 0;
    }
    return old ? "The old set " + Quoted(name) + " is on disk as it was."
               : "No file of the set " + Quoted(name) + " was written.";
}

ShapeStream* SetFiles::Open(const std::string& extension) {
    if (!failure_.empty()) return nullptr;
    Member member;
    member.extension = extension;
    std::string reason;
    member.target = TargetOf(MemberPath(extension), &reason);
    if (member.target.empty()) {
        Fail("write", MemberPath(extension), reason);
        return nullptr;
    }
    // Two members linked to one file would leave it holding the last one.
    for (const Member& other : members_) {
        if (SameName(other.target, member.target)) {
            Fail("write", MemberPath(extension),
                 "it and " + Quoted(MemberPath(other.extension)) + " lead to one file, " + Quoted(member.target));
            return nullptr;
        }
    }
    member.held = FILE_New();
    // Hidden beside the final file, so that the rename stays in its folder,
    // and held while it exists; a file like any other the person writes,
    // readable as the umask allows.
    const bool made = kit::CatchFrame(
        [&] { FILE_CreateUnique(member.held, setnames::FolderOf(member.target), HiddenPrefixOf(member.target), 0666); },
        [&](const kit::ErrorRecord& error) { reason = error.args[0]; });
    if (!made) {
        FILE_Dispose(member.held);
        Fail("write", MemberPath(extension), reason);
        return nullptr;
    }
    member.temporary = FILE_GetSpecName(member.held);
    member.stream = std::make_unique<ShapeStream>();
    if (!member.stream->OpenForWriting(member.temporary)) Fail("write", MemberPath(extension), member.stream->Error());
    // The new file keeps the old one's permissions (once it is open: a
    // read-only old file gives a read-only new one).
    struct stat old {};
    if (::stat(member.target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        (void)FILE_SetPermissions(member.held, old.st_mode & 07777);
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
    // does not have; plain files and links only (a folder of such a name is
    // none).
    const std::string folder = setnames::FolderOf(path_);
    const std::string name = setnames::FileNameOf(path_);
    std::vector<std::string> others;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return others;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string file = entry->d_name;
        if (file.size() <= name.size() || file.compare(0, name.size(), name) != 0) continue;
        const std::string extension = file.substr(name.size());
        bool member = false;
        for (const char* known : setjournal::kMemberExtensions) {
            member = member || strcasecmp(extension.c_str(), known) == 0;
        }
        bool written = false;
        for (const Member& m : members_) written = written || m.extension == extension;
        struct stat info {};
        const std::string path = folder + "/" + file;
        if (member && !written && ::lstat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) others.push_back(path);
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
    for (const std::string& other : OtherMembers()) {
        for (const Member& member : members_) {
            if (!SameName(other, member.target)) continue;
            Fail("write", MemberPath(member.extension),
                 "it and " + Quoted(other) + " lead to one file, " + Quoted(member.target));
            return false;
        }
    }
    SetJournal journal(path_);
    std::string reason;
    if (!journal.Take(reason)) {
        failure_ = reason;
        return false;
    }
    // A replacement cut short since this set began goes back first.
    if (!journal.Recover(failure_)) return false;

    std::vector<setjournal::Entry> entries;
    std::vector<bool> moves;  // the old file moves aside (no second link)
    std::vector<int> holds;
    bool journalled = false;
    auto release = [&] {
        for (const int fd : holds) ::close(fd);
        holds.clear();
    };
    auto fail = [&](const char* verb, const std::string& file, int error) {
        const std::vector<std::string> lost = setjournal::RollBack(entries);
        setjournal::SyncFolders(setnames::FolderOf(path_), entries);
        if (lost.empty()) {
            journal.Clear();
        } else {
            const std::string name = Quoted(setnames::FileNameOf(path_));
            state_ = "The set " + name + " on disk is mixed: ";
            for (std::size_t i = 0; i < lost.size(); ++i) state_ += (i > 0 ? "; " : "") + lost[i];
            state_ += journalled ? ". The next export or import of " + name + " puts the old files back." : ".";
        }
        release();
        Fail(verb, file, error);
        return false;
    };
    // The old members under second names.  A second link leaves the old
    // file at its name until the new one replaces it in one step; where the
    // file system has no links the old file will move aside.
    for (Member& member : members_) {
        setjournal::Entry& e = entries.emplace_back();
        moves.push_back(false);
        e.name = setnames::FileNameOf(MemberPath(member.extension));
        e.path = member.target;
        e.linked = member.target != MemberPath(member.extension);
        e.temporary = member.temporary;
        struct stat made {};
        if (::stat(member.temporary.c_str(), &made) == 0) {
            e.device = static_cast<std::uint64_t>(made.st_dev);
            e.inode = static_cast<std::uint64_t>(made.st_ino);
            e.size = static_cast<std::int64_t>(made.st_size);
        }
        struct stat info {};
        if (::lstat(e.path.c_str(), &info) != 0) {
            if (errno != ENOENT) return fail("replace", e.path, errno);
            continue;
        }
        // A folder cannot be replaced by a file.
        if (S_ISDIR(info.st_mode)) return fail("replace", e.path, EISDIR);
        for (;;) {
            const std::string aside = NewAside(e.path);
            if (Step([&] { return ::link(e.path.c_str(), aside.c_str()); }) == 0) {
                e.aside = aside;
                holds.push_back(Hold(aside));
            } else if (errno == EEXIST) {
                continue;
            } else {
                e.aside = aside;
                moves.back() = true;
            }
            break;
        }
    }
    for (const std::string& other : OtherMembers()) {
        setjournal::Entry& e = entries.emplace_back();
        e.name = setnames::FileNameOf(other);
        e.path = other;
        e.aside = NewAside(other);
        moves.push_back(true);
    }
    if (!journal.Write(entries)) return fail("write", journal.Path(), errno);
    journalled = true;
    Moment();
    // From here on a program killed leaves the journal, and the next export
    // or import of the set puts the old set back.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const setjournal::Entry& e = entries[i];
        if (!moves[i]) continue;
        if (Step([&] { return ::rename(e.path.c_str(), e.aside.c_str()); }) != 0) {
            const int error = errno;
            // Gone already: the same file as a member in a file system that
            // ignores letter case.
            if (error == ENOENT && e.temporary.empty()) continue;
            return fail(e.temporary.empty() ? "remove" : "replace", e.path, error);
        }
        holds.push_back(Hold(e.aside));
    }
    // The new set in place.
    for (const setjournal::Entry& e : entries) {
        if (e.temporary.empty()) continue;
        if (Step([&] { return std::rename(e.temporary.c_str(), e.path.c_str()); }) != 0) {
            return fail("replace", e.path, errno);
        }
    }
    setjournal::SyncFolders(setnames::FolderOf(path_), entries);
    committed_ = true;
    journal.Clear();
    Moment();
    for (const setjournal::Entry& e : entries) {
        if (e.aside.empty()) continue;
        Moment();
        ::unlink(e.aside.c_str());
    }
    release();
    return true;
}
