// The journal of one replacement of a shapefile set: written beside the set
// before any file of the set changes its name, it lists every file the
// replacement touches (the old file's second name, the new file), and it is
// emptied the moment the new set is whole.  A program killed in between
// leaves it, and the next export or import of the set takes every old file
// back from it: the set on disk is then the old one, never a mix.
//
// A journal is read like any file that comes from outside: it may have
// been cut short, damaged, copied with its folder, or made by hand and sent
// with a set.  It names the members by their names in the set's folder and
// the hidden files by their names beside each member's file, so that a
// folder moved or copied is still made whole; a journal is used only when
// it is whole and every entry names a member of its own set and, as that
// member's second name or temporary, a hidden name of that member's own.
// Any other journal touches nothing and stays where it is, and the set is
// refused with the reason.
//
// The journal is held (flock) while a replacement runs, so that no other
// export or import of the set undoes a replacement still running.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace setjournal {

// The extensions of the files that belong to a set of a name, in lower
// case: a reader takes any of them, in any letter case, beside the main
// file.
inline constexpr const char* kMemberExtensions[] = {".shp", ".shx", ".dbf", ".prj", ".cpg",
                                                    ".sbn", ".sbx", ".qix", ".qpj"};

// Whether the file name is a member's of the set of that name: the set's
// name followed by a member extension in any letter case.
bool IsMemberName(const std::string& set, const std::string& file);
// The start of the hidden names that belong to a file (its temporaries and
// its second names): "." followed by its name, the extension in lower case,
// and "."; six letters or digits complete such a name.
std::string HiddenPrefixOf(const std::string& file);
// Whether `hidden` (a file name) is one of those names of `file`.
bool IsHiddenNameOf(const std::string& hidden, const std::string& file);

// One file of a replacement.
struct Entry {
    std::string name;       // the member's name in the set's folder
    std::string path;       // the file that name stands for (a link's target)
    bool linked = false;    // the name is a symbolic link to `path`
    std::string aside;      // the old file's second name beside `path`; empty when there was none
    std::string temporary;  // the new file until it takes the name; empty for a file that goes
    std::uint64_t device = 0;  // the new file's identity, kept when it takes the name
    std::uint64_t inode = 0;
    std::int64_t size = -1;  // the new file's size; -1 unknown
};

// Undoes entries on the disk as it is, the last first: each old file back
// under its name (replacing a new one), each new file without an old one
// removed, the temporaries removed.  What could not go back is named, with
// the system's reason; empty when everything did.  Hidden files that only
// repeat what a name holds are removed where the folder allows.
std::vector<std::string> RollBack(const std::vector<Entry>& entries);

// Writes what the folders of the entries and the set's folder hold to the
// disk.
void SyncFolders(const std::string& setFolder, const std::vector<Entry>& entries);

}  // namespace setjournal

class SetJournal {
public:
    // The journal of the set "<path>.*" (`path` the folder and the set's name).
    explicit SetJournal(const std::string& path);
    // Lets the journal go; an empty one that is still this one is removed.
    ~SetJournal();
    SetJournal(const SetJournal&) = delete;
    SetJournal& operator=(const SetJournal&) = delete;

    // Whether anything lies at the journal's name.
    bool Exists() const;
    // Takes the journal for a replacement, for this program alone, making
    // it when there is none, and waits a few seconds for a replacement that
    // another program is running.  False with the failure, which names the
    // journal, when there is one that cannot be used.
    bool Take(std::string& failure);
    // Takes the journal that is there, without writing it or its folder, to
    // read the set; true holding nothing when there is none.
    bool TakeToRead(std::string& failure);
    // The entries a killed replacement left, each checked; false with the
    // failure, which names the journal and why, when it is not whole or
    // names any file that is not this set's.
    bool Read(std::vector<setjournal::Entry>& entries, std::string& failure) const;
    // Writes the entries and has them on disk before it returns; false with
    // errno set.
    bool Write(const std::vector<setjournal::Entry>& entries);
    // The replacement is over, or was undone: the journal is emptied.
    void Clear();
    // Undoes what a killed replacement left, when it left anything; false,
    // with the reason, when the journal cannot be used or some member stays
    // mixed (the journal then stays for the next try).
    bool Recover(std::string& failure);

    const std::string& Path() const { return path_; }

private:
    bool Open(int flags, std::string& failure);
    // "Couldn't use the journal ..." with the reason.
    std::string Refusal(const std::string& why) const;

    std::string setPath_;
    std::string path_;
    int fd_ = -1;
    bool writable_ = false;
};
