#include "plugins/polyport/SetFiles.h"

#include "plugins/polyport/SetNames.h"

#include "kit/core/err.h"
#include "kit/files/file.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

namespace {

// The extensions of the files that belong to a set of a name: a reader
// takes any of them beside the main file.
constexpr const char* kMemberExtensions[] = {".shp", ".shx", ".dbf", ".prj", ".cpg", ".sbn", ".sbx", ".qix", ".qpj"};

// The test seam: renames and links that may still succeed, and the error
// after them.
int gRenamesLeft = -1;
int gRenameError = 0;

// A rename or link of the replacement, through the seam; 0 or -1 with
// errno set, as the system calls answer.
template <class Call>
int Step(Call call) {
    if (gRenamesLeft == 0) {
        errno = gRenameError;
        return -1;
    }
    if (gRenamesLeft > 0) --gRenamesLeft;
    return call();
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The hidden names of a set's member ".<name><ext>." and six letters or
// digits: its temporaries and the second names of its old members.
std::string HiddenPrefix(const std::string& name, const std::string& extension) {
    return "." + name + Lower(extension) + ".";
}

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

}  // namespace

void SetFiles::FailRenamesAfterForTesting(int renames, int error) {
    gRenamesLeft = renames;
    gRenameError = error;
}

SetFiles::SetFiles(std::string path) : path_(std::move(path)) {
    // Writes of this set that ended before their rename (a full disk, a
    // killed program) left their temporaries; those no running export
    // still holds go.
    const std::string folder = setnames::FolderOf(path_);
    const std::string name = setnames::FileNameOf(path_);
    for (const char* extension : kMemberExtensions) FILE_RemoveUnheldUnique(folder, HiddenPrefix(name, extension));
}

SetFiles::~SetFiles() {
    for (Member& member : members_) {
        if (member.stream) member.stream->Close();
        if (!committed_ && !member.temporary.empty()) std::remove(member.temporary.c_str());
        if (member.held != nullptr) FILE_Dispose(member.held);
    }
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
    Member member;
    member.extension = extension;
    member.held = FILE_New();
    // Hidden beside the final file, so that the rename stays in its folder,
    // and held while it exists; a file like any other the person writes,
    // readable as the umask allows.
    const std::string folder = setnames::FolderOf(path_);
    const std::string prefix = HiddenPrefix(setnames::FileNameOf(path_), extension);
    std::string reason;
    const bool made = kit::CatchFrame([&] { FILE_CreateUnique(member.held, folder, prefix, 0666); },
                                      [&](const kit::ErrorRecord& error) { reason = error.args[0]; });
    if (!made) {
        FILE_Dispose(member.held);
        Fail("write", MemberPath(extension), reason);
        return nullptr;
    }
    member.temporary = FILE_GetSpecName(member.held);
    member.stream = std::make_unique<ShapeStream>();
    if (!member.stream->OpenForWriting(member.temporary)) Fail("write", MemberPath(extension), member.stream->Error());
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
    // does not have; plain files only (a folder of such a name is none).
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
        for (const char* known : kMemberExtensions) member = member || strcasecmp(extension.c_str(), known) == 0;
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

bool SetFiles::KeepAside(Kept& kept, bool link) {
    static std::mt19937_64 random{std::random_device{}()};
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const std::string folder = setnames::FolderOf(path_);
    const std::string name = setnames::FileNameOf(path_);
    const std::string extension = setnames::FileNameOf(kept.path).substr(name.size());
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string aside = folder + "/" + HiddenPrefix(name, extension);
        for (int i = 0; i < 6; ++i) aside += kLetters[random() % (sizeof kLetters - 1)];
        struct stat info {};
        if (::lstat(aside.c_str(), &info) == 0) continue;
        // A second link leaves the old file at its name until the new one
        // replaces it in one step; where the file system has no links the
        // old file moves aside.
        int result = link ? Step([&] { return ::link(kept.path.c_str(), aside.c_str()); }) : -1;
        kept.linked = result == 0;
        if (result != 0 && link && errno == EEXIST) continue;
        if (result != 0) result = Step([&] { return ::rename(kept.path.c_str(), aside.c_str()); });
        if (result != 0) return false;
        kept.aside = aside;
        kept.hold = ::open(aside.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (kept.hold >= 0) (void)::flock(kept.hold, LOCK_EX | LOCK_NB);
        return true;
    }
    errno = EEXIST;
    return false;
}

void SetFiles::Restore(std::vector<Kept>& kept) {
    std::vector<std::string> lost;
    auto asideName = [&](const Kept& k) { return Quoted(setnames::FileNameOf(k.aside)); };
    for (auto k = kept.rbegin(); k != kept.rend(); ++k) {
        const std::string file = Quoted(setnames::FileNameOf(k->path));
        if (k->placed) {
            if (k->aside.empty()) {
                if (::unlink(k->path.c_str()) != 0) lost.push_back(file + " is new");
            } else if (::rename(k->aside.c_str(), k->path.c_str()) != 0) {
                lost.push_back(file + " is new and the old one is " + asideName(*k));
            } else {
                k->aside.clear();
            }
        } else if (!k->aside.empty()) {
            if (k->linked) {
                ::unlink(k->aside.c_str());
                k->aside.clear();
            } else if (::rename(k->aside.c_str(), k->path.c_str()) != 0) {
                lost.push_back(file + " is missing and the old one is " + asideName(*k));
            } else {
                k->aside.clear();
            }
        }
    }
    if (lost.empty()) return;
    state_ = "The set " + Quoted(setnames::FileNameOf(path_)) + " on disk is mixed: ";
    for (std::size_t i = 0; i < lost.size(); ++i) state_ += (i > 0 ? "; " : "") + lost[i];
    state_ += ".";
}

void SetFiles::Release(std::vector<Kept>& kept) {
    for (Kept& k : kept) {
        if (k.hold >= 0) ::close(k.hold);
        k.hold = -1;
    }
}

bool SetFiles::Commit() {
    for (const Member& member : members_) {
        if (!member.whole) {
            Fail("write", MemberPath(member.extension), 0);
            return false;
        }
    }
    std::vector<Kept> kept;
    kept.reserve(members_.size() + 8);
    auto fail = [&](const char* verb, const std::string& file, int error) {
        Restore(kept);
        Release(kept);
        Fail(verb, file, error);
        return false;
    };
    // The old set aside: its members under second names, before anything
    // of it changes.
    for (Member& member : members_) {
        Kept& k = kept.emplace_back();
        k.path = MemberPath(member.extension);
        k.member = &member;
        struct stat info {};
        if (::lstat(k.path.c_str(), &info) != 0) {
            if (errno != ENOENT) return fail("replace", k.path, errno);
            continue;
        }
        // A folder cannot be replaced by a file.
        if (S_ISDIR(info.st_mode)) return fail("replace", k.path, EISDIR);
        if (!KeepAside(k, true)) return fail("replace", k.path, errno);
    }
    for (const std::string& other : OtherMembers()) {
        Kept& k = kept.emplace_back();
        k.path = other;
        if (!KeepAside(k, false)) {
            const int error = errno;
            // Gone already: the same file as a member in a file system that
            // ignores letter case.
            if (error == ENOENT) continue;
            return fail("remove", other, error);
        }
    }
    // The new set in place.
    for (Kept& k : kept) {
        if (k.member == nullptr) continue;
        const std::string& temporary = k.member->temporary;
        if (Step([&] { return std::rename(temporary.c_str(), k.path.c_str()); }) != 0) {
            return fail("replace", k.path, errno);
        }
        k.placed = true;
    }
    committed_ = true;
    for (Kept& k : kept) {
        if (!k.aside.empty()) ::unlink(k.aside.c_str());
    }
    Release(kept);
    return true;
}
