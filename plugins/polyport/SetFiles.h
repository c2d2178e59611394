// The files of one shapefile set written the safe way: each member into a
// hidden temporary file beside its final name, held while it is written so
// that no other export takes it for a leftover, and only when every member
// is whole does the set take the place of the set of that name, all or
// nothing: every old member is first kept aside under a second name, then
// the new members are put in place, and on any failure the old members go
// back.  A failure says which file failed, why, and what is on disk.
//
// The temporaries that earlier writes of the set left behind (a program
// killed before their rename) and that nobody holds are removed when the
// set is written again, as the project's own save clears its leftovers.
#pragma once

#include "plugins/polyport/ShapeStream.h"

#include <memory>
#include <string>
#include <vector>

struct FILE_File;

class SetFiles {
public:
    // The set "<path>.shp", "<path>.shx", ...: `path` is the folder and the
    // set's name without an extension.  Removes the set's leftovers.
    explicit SetFiles(std::string path);
    // Removes the temporary files of a set that was not put in place.
    ~SetFiles();
    SetFiles(const SetFiles&) = delete;
    SetFiles& operator=(const SetFiles&) = delete;

    // A stream writing the member of the extension (".shp", lower case);
    // null when its temporary file cannot be made (Failure() says why).
    ShapeStream* Open(const std::string& extension);
    // Closes the member's stream; false when any write of it failed.
    bool Close(ShapeStream* stream);
    // Puts every member in place and removes the other members of the set
    // of the same name (its extensions in another letter case, and the
    // index, projection and code page files that this set no longer has);
    // false, with the old set back in place, when that cannot be done whole.
    bool Commit();

    // "Couldn't write \"<file>\": <the system's reason>." (or "replace" or
    // "remove") of the first failure, followed by what is on disk; empty
    // while none.
    std::string Failure() const;
    // The final name of a member.
    std::string MemberPath(const std::string& extension) const { return path_ + extension; }

    // Test seam of the replacement: after so many more renames and links of
    // Commit, they fail with the error number; a negative count takes the
    // seam away.
    static void FailRenamesAfterForTesting(int renames, int error);

private:
    struct Member {
        std::string extension;
        std::string temporary;
        FILE_File* held = nullptr;  // holds the temporary while it exists
        std::unique_ptr<ShapeStream> stream;
        bool whole = false;
    };
    // A file of the old set: a member's final name or a file to go, and
    // the second name it is kept under until the new set is in place.
    struct Kept {
        std::string path;
        Member* member = nullptr;  // null for a file that goes
        std::string aside;         // empty when there was no old file
        bool linked = false;       // the aside is a second link, the file stays
        bool placed = false;       // the new member took the path
        int hold = -1;             // holds the aside against other writers' clearing
    };
    void Fail(const char* verb, const std::string& file, const std::string& reason);
    void Fail(const char* verb, const std::string& file, int error);
    // The files of an older set of the name that this set does not write.
    std::vector<std::string> OtherMembers() const;
    bool KeepAside(Kept& kept, bool link);
    // Puts the old set back; what could not go back is named in state_.
    void Restore(std::vector<Kept>& kept);
    void Release(std::vector<Kept>& kept);
    // What is on disk when nothing of the set was touched.
    std::string Untouched() const;

    std::string path_;
    std::vector<Member> members_;
    std::string failure_;
    std::string state_;
    bool committed_ = false;
};
