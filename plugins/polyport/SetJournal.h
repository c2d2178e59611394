// The journal of one replacement of a shapefile set: written beside the set
// before any file of the set changes its name, it lists every file the
// replacement touches (the old file's second name, the new file), and it is
// removed the moment the new set is whole.  A program killed in between
// leaves it, and the next export or import of the set takes every old file
// back from it: the set on disk is then the old one, never a mix.
//
// The journal is held (flock) while a replacement runs, so that no other
// export or import of the set undoes a replacement still running.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace setjournal {

// One file of a replacement.
struct Entry {
    std::string path;       // its name (a link's target)
    std::string aside;      // the old file's second name; empty when there was none
    std::string temporary;  // the new file until it takes the name; empty for a file that goes
    std::uint64_t device = 0;  // the new file's identity, kept when it takes the name
    std::uint64_t inode = 0;
};

// Undoes entries on the disk as it is, the last first: each old file back
// under its name (replacing a new one), each new file without an old one
// removed, the temporaries removed.  What could not go back is named; empty
// when everything did.
std::vector<std::string> RollBack(const std::vector<Entry>& entries);

// Writes what the folders of the entries and the set's folder hold to the
// disk.
void SyncFolders(const std::string& setFolder, const std::vector<Entry>& entries);

}  // namespace setjournal

class SetJournal {
public:
    // The journal of the set "<path>.*" (`path` the folder and the set's name).
    explicit SetJournal(const std::string& path);
    // Lets the journal go; an empty one is removed.
    ~SetJournal();
    SetJournal(const SetJournal&) = delete;
    SetJournal& operator=(const SetJournal&) = delete;

    // Whether a journal of the set is on disk.
    bool Exists() const;
    // Takes the journal for this program alone, making it when there is
    // none, and waits a few seconds for a replacement that another program
    // is running; false with the reason.
    bool Take(std::string& reason);
    // The entries a killed replacement left (those written whole).
    std::vector<setjournal::Entry> Read() const;
    // Writes the entries and has them on disk before it returns; false with
    // errno set.
    bool Write(const std::vector<setjournal::Entry>& entries);
    // The replacement is over, or was undone: the journal is emptied.
    void Clear();
    // Undoes what a killed replacement left, when it left anything; false,
    // with the files that could not go back named, when some stays mixed
    // (the journal then stays for the next try).
    bool Recover(std::string& failure);

    const std::string& Path() const { return path_; }

private:
    std::string setPath_;
    std::string path_;
    int fd_ = -1;
};
