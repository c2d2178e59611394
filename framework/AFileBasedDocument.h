// A document kept in a file: opening, loading and saving through the file
// stream with a progress dialog, and reverting to the saved file.
//
// A save never puts the file it replaces at risk: the document is written to
// a new temporary file beside the target, after a check of the free space,
// synced to disk and then renamed over the target in one step.  Whatever
// fails on the way, the temporary file is removed and the target is left as
// it was.
#pragma once

#include <cstdint>
#include <string>

#include "framework/ADocument.h"

class AFile;

class AFileBasedDocument : public ADocument {
public:
    AFileBasedDocument() = default;
    // Deletes the file object (closing the file).
    ~AFileBasedDocument() override;

    // Whether the document has a file and it is the given one.
    int IsForFile(AFile* file) override;
    // Makes the file's name absolute, opens the file for reading (a failure
    // raises the silent cancellation), takes the file's name, loads and
    // counts no changes.  Temporary files that unfinished saves of the file
    // left beside it are removed.
    void Open(int argument) override;
    // The save commands: 1530 and 1550 save to the document's file (asking
    // for a name when it has none), 1540 asks for a new name, 1560 saves a
    // copy and leaves the document as it was.  Cancelling the dialog raises
    // the silent cancellation.  A failure raises severity 3, code -999 with
    // the path as "@3": message 8 when the disk has not enough free space,
    // otherwise 3 (save), 4 (save as) or 5 (copy).
    void SaveAs(std::int32_t number) override;
    // With a file object the path becomes the file's name and the document
    // takes its name part; without one the name is the text given.
    void Rename(const std::string& path) override;
    // Whether the document has a file to read again.
    int CanRevert() override;
    // Reads the document again from its file.  When that fails the document
    // gets back what it held before, and the error passes on.
    void Revert() override;

    // SetOwner, then keeps the file, or one made by NewFile.
    virtual void InitWithFile(AApplication* owner, AFile* file);
    // A new file object for the command: a plain AFile here; a document
    // with a file kind of its own makes its file class.
    virtual AFile* NewFile(std::int32_t number);
    // Adds the size of the saved document (header included) to the total.
    virtual void CountSize(AFile* file, std::int32_t& total);
    // Reads the document from the open file with a progress dialog, then
    // makes the file's folder the working folder.
    virtual void Load(AFile* file);
    // Writes the document to the open file with a progress dialog titled
    // "Saving " and the name; every byte is handed to the file before it
    // answers.
    virtual void Save(AFile* file, const std::string& name);
    // No changes any more, and the document takes the path's name.
    virtual void SavedAs(const std::string& path);
    // Writes the document through a temporary file beside the file's path
    // and puts it in place (see above).  Unless saving a copy, the
    // document's own file is closed first.  The file object names the path
    // again afterwards, on success and on failure.
    virtual void SaveWithRetry(std::int32_t number, int copy, AFile* file);
    virtual void CloseFile();
    // Closes and deletes the current file object and keeps the new one.
    virtual void SetFile(AFile* file);
    AFile* GetFile() const { return fFile; }
    // The size the last CountSize found: the range of the save's progress.
    std::int32_t ExpectedSize() const { return fExpectedSize; }

protected:
    // Empties the document before it is read again; nothing here.
    virtual void ClearContent() {}
    // Binds what a revert read into the windows that stayed open; nothing
    // here.
    virtual void ContentReloaded() {}

    AFile* fFile = nullptr;
    std::int32_t fExpectedSize = 0;
};
