#include "plugins/polyport/SetFiles.h"

#include "plugins/polyport/SetNames.h"

#include "kit/platform/folders.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The extensions of the files that belong to a set of a name: a reader
// takes any of them beside the main file.
constexpr const char* kMemberExtensions[] = {".shp", ".shx", ".dbf", ".prj", ".cpg", ".sbn", ".sbx", ".qix", ".qpj"};

}  // namespace

SetFiles::SetFiles(std::string path) : path_(std::move(path)) {}

SetFiles::~SetFiles() {
    if (committed_) return;
    for (Member& member : members_) {
        if (member.stream) member.stream->Close();
        if (!member.temporary.empty()) std::remove(member.temporary.c_str());
    }
}

void SetFiles::Fail(const std::string& file, int error) {
    if (!failure_.empty()) return;
    failure_ = "Couldn't write \"" + file + "\"";
    failure_ += error != 0 ? std::string(": ") + std::strerror(error) + "." : ".";
}

ShapeStream* SetFiles::Open(const std::string& extension) {
    Member member;
    member.extension = extension;
    // Hidden beside the final file, so that the rename stays in its folder.
    std::string pattern = setnames::FolderOf(path_) + "/." + setnames::FileNameOf(path_) + extension + ".XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        Fail(MemberPath(extension), errno);
        return nullptr;
    }
    // mkstemp makes the file the owner's alone; the member becomes a file
    // like any other the person writes, readable as the umask allows.
    ::fchmod(fd, static_cast<mode_t>(kit::NewFileMode()));
    ::close(fd);
    member.temporary = pattern;
    member.stream = std::make_unique<ShapeStream>();
    if (!member.stream->OpenForWriting(member.temporary)) Fail(MemberPath(extension), member.stream->Error());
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
        if (!member.whole) Fail(MemberPath(member.extension), stream->Error());
        return member.whole;
    }
    return false;
}

bool SetFiles::Commit() {
    for (const Member& member : members_) {
        if (!member.whole) {
            Fail(MemberPath(member.extension), 0);
            return false;
        }
    }
    for (Member& member : members_) {
        if (std::rename(member.temporary.c_str(), MemberPath(member.extension).c_str()) != 0) {
            Fail(MemberPath(member.extension), errno);
            return false;
        }
        member.temporary.clear();
    }
    committed_ = true;
    // What is left of an older set of the name: members whose extension
    // differs in letter case, and members this set does not have.
    const std::string folder = setnames::FolderOf(path_);
    const std::string name = setnames::FileNameOf(path_);
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return true;
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string file = entry->d_name;
        if (file.size() <= name.size() || file.compare(0, name.size(), name) != 0) continue;
        const std::string extension = file.substr(name.size());
        bool member = false;
        for (const char* known : kMemberExtensions) member = member || strcasecmp(extension.c_str(), known) == 0;
        if (!member) continue;
        bool written = false;
        for (const Member& m : members_) written = written || m.extension == extension;
        if (!written) stale.push_back(folder + "/" + file);
    }
    ::closedir(dir);
    for (const std::string& file : stale) std::remove(file.c_str());
    return true;
}
