// The journal of one replacement of a shapefile set: written beside the set
// before any file of the set changes its name, it lists every file the
// replacement touches (the old file's second name, the new file), it says
// so the moment the new set is whole, and it is emptied once the old files
// are gone.  A program killed before the new set was whole leaves it, and
// the next export or import of the set takes every old file back from it:
// the set on disk is then the old one, never a mix; killed later, the next
// one only clears away the old files.
//
// A journal is read like any file that comes from outside: it may have
// been cut short, damaged, copied with its folder, or made by hand and sent
// with a set.  It names the members by their names in the set's folder and
// the hidden files by their names in that folder, so that a folder moved or
// copied is still made whole; a journal is used only when it is whole and
// every entry names a member of its own set and, as that member's second
// name or temporary, a hidden name of that member's own.  Any other journal
// touches nothing and stays where it is, and the set is refused with the
// reason.
//
// Putting a set back acts in the set's own folder alone, through the folder
// opened once, by names in it: it renames a plain hidden file back over a
// member and removes plain hidden files and the new files of members that
// had none.  It follows no link to rename or remove, whatever a journal
// says: a member whose name is a link is put back by its old file taking
// the link's place, never over the file the link leads to.
//
// The journal is held (flock) while a replacement runs, so that no other
// export or import of the set undoes a replacement still running.
#pragma once

#include <cstdint>
#include <functional>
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

// What a replacement does with a member.
enum class Change {
    // A new file takes the member's name in the set's folder; the old file
    // keeps a second name there meanwhile.
    kWritten,
    // The member's name is a symbolic link, and the new file takes the
    // place of the file it leads to; the old file keeps a second name (or
    // a copy) in the set's folder meanwhile.
    kWrittenThrough,
    // A plain file that the new set no longer has goes aside under a
    // second name.
    kRemoved,
    // A link or other special file that the new set no longer has: it
    // stays until the new set is whole, and goes then.
    kRemovedWhenWhole,
};

// One file of a replacement.
struct Entry {
    std::string name;       // the member's name in the set's folder
    std::string path;       // the set's folder followed by the name
    bool linked = false;    // the name is a symbolic link (written through)
    Change change = Change::kWritten;
    std::string aside;      // the old file's second name in the set's folder; empty when there was none
    std::string temporary;  // the new file until it takes the name, in the set's folder; empty for none
    std::uint64_t device = 0;  // the new file's identity, kept when it takes the name
    std::uint64_t inode = 0;
    std::int64_t size = -1;  // the new file's size; -1 unknown
};

// Undoes entries in the set's folder (`folder`, open) as it is, the last
// first: each old file back under its name (replacing a new one, or the
// link whose file took the new one), each new file without an old one
// removed, the temporaries removed.  What could not go back is named, with
// the system's reason; empty when everything did.  `notes` gets a sentence
// for each link whose place its old file took.
std::vector<std::string> RollBack(int folder, const std::vector<Entry>& entries,
                                  std::vector<std::string>* notes = nullptr);

// Clears away what a replacement whose new set is whole leaves in the
// set's folder: the old files' second names, temporaries, and the links
// and special files the new set no longer has.  `step` is told before each
// removal.
void FinishWhole(int folder, const std::vector<Entry>& entries, const std::function<void()>& step = {});

}  // namespace setjournal

class SetJournal {
public:
    // The journal of the set "<path>.*" (`path` the folder and the set's
    // name), whose folder it opens once.
    explicit SetJournal(const std::string& path);
    // The same with the set's folder open already (`folder`, which stays
    // the caller's).
    SetJournal(int folder, const std::string& path);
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
    // names any file that is not this set's.  `whole` tells whether the
    // journal says the new set was whole.
    bool Read(std::vector<setjournal::Entry>& entries, std::string& failure, bool* whole = nullptr) const;
    // Writes the entries and has them on disk before it returns; false with
    // errno set.
    bool Write(const std::vector<setjournal::Entry>& entries);
    // Says in the journal, on disk, that the new set is whole; false with
    // errno set, the journal then as it was.
    bool MarkWhole();
    // The replacement is over, or was undone: the journal is emptied; false
    // with errno set when it could not be.
    bool Clear();
    // Undoes what a killed replacement left, or clears away what it left
    // once its new set was whole; false, with the reason, when the journal
    // cannot be used or some member stays mixed (the journal then stays for
    // the next try).  `notes` gets a sentence for each link whose place its
    // old file took.
    bool Recover(std::string& failure, std::vector<std::string>* notes = nullptr);

    const std::string& Path() const { return path_; }

    // Test seam: after so many more writes of journals (writing, marking
    // whole, clearing), they fail with the error number; a negative count
    // takes the seam away.
    static void FailWritesAfterForTesting(int writes, int error);

private:
    bool Open(int flags, std::string& failure);
    // "Couldn't use the journal ..." with the reason.
    std::string Refusal(const std::string& why) const;

    std::string setPath_;
    std::string name_;  // the journal's name in the set's folder
    std::string path_;
    int folder_ = -1;
    bool ownsFolder_ = false;
    int folderError_ = 0;  // why the folder could not be opened
    int fd_ = -1;
    bool writable_ = false;
};
