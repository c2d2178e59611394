// The files of one shapefile set written the safe way: each member into a
// hidden temporary file beside its final name, held while it is written so
// that no other export takes it for a leftover, and only when every member
// is whole does the set take the place of the set of that name, all or
// nothing: every old member is first kept aside under a second name, then
// the new members are put in place, and on any failure the old members go
// back.  A failure says which file failed, why, and what is on disk.
//
// The set's folder is opened once, and every file of it is made, renamed
// and removed by its name in that folder.  A member whose name is a
// symbolic link is written where the link points (its temporary beside
// that file, the old file kept as a second name in the set's folder), and
// the link stays; two members that lead to one file are refused, and so are
// a member that leads to a member the new set no longer has and one that
// leads to the set's journal.  A new member keeps the permissions of the
// file it replaces.
//
// Before the first old member changes its name, a journal of the
// replacement (SetJournal) is on disk beside the set; it says when the new
// set is whole, and it goes once the old files are gone.  A program killed
// in between leaves it, and the next export or import of the set puts the
// old set back from it (or clears away the old files) before anything else.
// The temporaries that earlier writes of the set left in its folder (a
// program killed before the replacement) and that nobody holds are then
// removed, as the project's own save clears its leftovers; nothing is
// removed beside a file that a link leads to but what this replacement
// made there.
#pragma once

#include "plugins/polyport/ShapeStream.h"

#include <memory>
#include <string>
#include <vector>

class SetFiles {
public:
    // The set "<path>.shp", "<path>.shx", ...: `path` is the folder and the
    // set's name without an extension.  Puts back the old set of a
    // replacement that was cut short, and removes the set's leftovers.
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
    // Without a member opened it removes the set of the name, all or nothing.
    bool Commit();

    // "Couldn't write \"<file>\": <the system's reason>." (or "replace" or
    // "remove") of the first failure, followed by what is on disk; empty
    // while none.
    std::string Failure() const;
    // The final name of a member.
    std::string MemberPath(const std::string& extension) const { return path_ + extension; }
    // Whether files of the set's name that it does not write are on disk
    // (for a set without a member opened: any file of the set).
    bool HasOtherMembers() const { return !OtherMembers().empty(); }
    // What putting back a replacement cut short did beyond the set's own
    // files (a link whose place its old file took), a sentence each.
    const std::vector<std::string>& Notes() const { return notes_; }

    // Before the set "<path>.*" is read: puts the old set back when a
    // replacement of it was cut short, writing nothing when nothing needs to
    // go back.  False, with the reason, when the set's journal cannot be
    // used or some old member could not go back; `notes` as Notes() tells.
    static bool Recover(const std::string& path, std::string& failure, std::vector<std::string>* notes = nullptr);

    // Test seam of the replacement: after so many more renames and links of
    // Commit, they fail with the error number; a negative count takes the
    // seam away.
    static void FailRenamesAfterForTesting(int renames, int error);
    // Test seam: the function is called at each step of a replacement (each
    // link, rename and removal, the journal's writing and its end) with the
    // step's number from 0; null takes it away.
    static void OnStepForTesting(void (*hook)(int step));

private:
    struct Member {
        std::string extension;
        std::string name;    // in the set's folder
        std::string target;  // the path of the file the member's name stands for
        bool linked = false;   // the name is a symbolic link, written through
        int targetFolder = -1;  // linked: the folder of the file the link leads to, open
        std::string targetName;  // the file's name in its folder
        std::string temporary;   // the new file's name beside it
        int held = -1;  // the temporary, open: holds it while it exists
        std::unique_ptr<ShapeStream> stream;
        bool whole = false;
        // The folder of the member's file.
        int FolderIn(int setFolder) const { return linked ? targetFolder : setFolder; }
    };
    void Fail(const char* verb, const std::string& file, const std::string& reason);
    void Fail(const char* verb, const std::string& file, int error);
    // Whether the member leads to a file of the set's folder of that name.
    bool LeadsTo(const Member& member, const std::string& name) const;
    // The names of the files of an older set of the name that this set does
    // not write.
    std::vector<std::string> OtherMembers() const;
    // The path of a file of the set's folder.
    std::string InFolder(const std::string& name) const;
    // What is on disk when nothing of the set was touched.
    std::string Untouched() const;

    std::string path_;
    int folder_ = -1;      // the set's folder, open
    int folderError_ = 0;  // why it could not be opened
    std::vector<Member> members_;
    std::string failure_;
    std::string state_;
    std::vector<std::string> notes_;
    bool committed_ = false;
};
