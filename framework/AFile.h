// The program's file object: one file of the kit with the file dialogs (with
// their filters and a default extension), the prompt before an existing file
// is replaced, open, create, read, write and positioning, and the size, free
// space, removal, renaming and comparison of files.  The file streams read
// and write through it; each document keeps one.
#pragma once

#include <cstdint>
#include <string>

#include "framework/AEventHandler.h"
#include "framework/base/XFileAccess.h"
#include "kit/dialogs/filew.h"

struct FILE_File;

// A four-character code ("TEXT") as one 32-bit word, first character highest.
constexpr std::uint32_t AFourCharCode(const char (&text)[5]) {
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(text[0])) << 24) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(text[2])) << 8) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(text[3]));
}

// The four characters of a code; "" for 0.
std::string FourCharText(std::uint32_t code);

class AFile : public AEventHandler, public XFileAccess {
public:
    // The permissions of files made by CreateOrOpen and CreateTemporary
    // (less the umask).
    static constexpr int kPermissions = 0664;
    // The free bytes a save needs beyond the size of what it writes.
    static constexpr std::int32_t kSpareBytes = 2000;

    AFile();
    // Closes the file (a failure to write what is still buffered is not
    // reported here: close a written file first) and disposes the kit file.
    ~AFile() override;
    AFile(const AFile&) = delete;
    AFile& operator=(const AFile&) = delete;

    // The save dialog with the prompt and the default name made valid.
    // Without a "." in the chosen file name the default extension is
    // appended; an existing file is replaced only when the user confirms.
    // 1 when a name was chosen (and set), 0 when the user cancelled.
    virtual int ChooseNewFile(const std::string& prompt, const std::string& defaultName);
    // Opens an existing file for writing (emptied), or creates it.  1 on
    // success, 0 otherwise.
    virtual int CreateOrOpen();
    // The open dialog; 1 when a file was chosen (and its name set), 0 on
    // cancel (the name is then empty).
    virtual int ChooseExistingFile(const std::string& prompt, const std::string& initialName);
    // 1 when the file is open for reading; otherwise alerts the user and
    // answers 0.
    virtual int OpenForReading();
    // Closes the file when it is open and answers the kit's answer, 0 when it
    // was not open.  Raises when buffered data cannot be written (the file is
    // closed all the same).
    virtual int Close();
    // Always 1: a failure raises through the error frames.
    int Write(const void* data, std::int32_t count) override;
    // 1 only when exactly count bytes were read.
    int Read(void* data, std::int32_t count) override;
    // Whether this has a file and names the same file as the other.
    virtual int SameFile(AFile* other);
    // Whether the two name the same path: compared as absolute paths, with
    // case (file names on this system are case-sensitive).
    virtual int SameName(AFile* other);
    // The full name the system reports for an open file, else the name set.
    virtual std::string GetPath();
    // The name part of the path.
    virtual std::string GetFileName();
    virtual int HasFile() { return fHasFile; }
    // For an existing file, replaces the name by its absolute form; answers
    // whether the file exists.
    virtual int ResolveName();
    // Takes over the other's path (closing this file first) and its has-file
    // flag, which it answers.
    virtual int CopySpec(AFile* other);
    // The bytes free on the file system that holds the path, at most
    // 2147483647 (also when it cannot be told).
    virtual std::int32_t FreeDiskSpace();
    virtual void SetName(const std::string& path);
    virtual int IsTemplate() { return 0; }
    // The name with which a save's temporary files begin.
    virtual std::string TempFileName() { return "Velmo"; }
    // Sets the name to a new file in the folder of the target path, named
    // after TempFileName, the target's name and six characters that no file
    // there has, and opens it for writing.  Raises when no file can be made
    // there (the name is then left as it was).  Temporary files of the same
    // target that no open file holds any more (saves that ended before
    // their rename) are removed first.
    virtual void CreateTemporary(const std::string& targetPath);
    // Removes the temporary files of the target path that no open file
    // holds (saves that ended before their rename, a killed program);
    // answers how many went.
    virtual int RemoveLeftovers(const std::string& targetPath);
    // Writes what is buffered and has the system store the data on its disk;
    // raises when that fails.
    virtual void Sync();
    // Closes the file and removes it from disk; answers whether it was
    // removed (0 when there is no file).
    virtual int Delete();
    // Closes the file and renames it to the new path, replacing a file there
    // in one step, so that the new path always names either the old or the
    // new file.  On success the file takes the new name and answers 1; on
    // failure nothing changes on disk and it answers 0, and MoveFailure
    // gives the system's reason.
    virtual int MoveTo(const std::string& newPath);
    const std::string& MoveFailure() const { return fMoveFailure; }
    // The size in bytes on disk, 0 when it cannot be told.
    std::int32_t GetSize() override;
    // The creator and type codes given to files that are created.
    virtual void SetFileKind(std::uint32_t creator, std::uint32_t type);
    // Adds a dialog filter; with allFiles also "All Files (*.*)".
    virtual void AddFilter(const std::string& pattern, const std::string& description,
                           std::uint32_t kind, int allFiles);
    // The extension without its dot.
    virtual std::string GetDefaultExtension() { return fDefaultExtension; }
    virtual void SetDefaultExtension(const std::string& extension);
    std::int32_t GetPosition() override;
    void SetPosition(std::int32_t offset) override;

    int IsOpen() const { return fOpen; }
    // 1 after the save dialog, 0 after the open dialog.
    int GetDialogKind() const { return fDialogKind; }
    std::uint32_t GetCreator() const { return fCreator; }
    std::uint32_t GetType() const { return fType; }
    const FILEW_SearchPattern& GetSearchPattern() const { return fSearchPattern; }

protected:
    // The start of the names of the target's temporary files.
    std::string TemporaryPrefix(const std::string& targetName);

    std::int32_t fOpen = 0;
    std::int32_t fHasFile = 0;
    FILE_File* fFile = nullptr;
    std::uint32_t fCreator = 0;
    std::uint32_t fType = AFourCharCode("TEXT");
    FILEW_SearchPattern fSearchPattern;
    std::int32_t fDialogKind = 0;
    std::string fDefaultExtension;
    std::string fMoveFailure;
};

// The whole text of a regular file, its byte order mark dropped; false
// when the file cannot be opened or read, `reason` (when given) then
// saying in the system's words why it did not open (a named pipe or a
// device is refused at once: it may never end).
bool ReadTextFile(const std::string& path, std::string& text, std::string* reason = nullptr);

// The alert text of a file that did not open for reading, with the
// system's reason: "\"<path>\" cannot be opened. <reason>."
std::string CannotOpenText(const std::string& path, const std::string& reason);

// A document name made into a safe default file name: blanks, backslashes
// and dots become "_", except the last dot when it is not the first
// character, and whatever the system cannot have in a file name is replaced.
std::string MakeValidFileName(const std::string& name);
