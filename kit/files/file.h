// Files: a file object names a file and, while open, reads and writes it
// through a buffer.
//
// Failures of an open file (a write on a full disk, an I/O error) raise
// kit::Failure through the error frames with the pending error filled:
//  - writing, flushing, seeking, closing: severity 3, code -999, no message
//    id, "@1" the system's reason, "@3" the path;
//  - reading and FILE_Open: severity 3, code -996, message 7, "@2" the
//    system's reason, "@3" the path.
// The Try functions answer false instead of raising.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct FILE_File;

// Open modes.
enum : int {
    FILE_ModeRead = 0,   // an existing file, for reading
    FILE_ModeWrite = 1,  // for reading and writing, emptied when opened
};

// The kit's own error numbers beside the system's (negative, so that none
// meets an errno): what lies at the path is no regular file.  Reading a
// named pipe waits for a writer that may never come, and a device such as
// /dev/zero never ends, so neither is read.
enum : int {
    FILE_ErrNamedPipe = -1,
    FILE_ErrDevice = -2,
    FILE_ErrSocket = -3,
};

// An error number, the system's or the kit's own, in the system's words
// ("No such file or directory", "Is a named pipe, not a regular file").
std::string FILE_ErrorReason(int err);

// Opens a regular file for reading and answers its descriptor (closed on
// exec; reads wait for data as usual), or -1 with the error number in
// *error.  Whatever is no regular file (a folder, a named pipe, a device, a
// socket) is refused at once: the opening itself never waits.
int FILE_OpenRegular(std::string_view path, int* error);

// An empty file object (no name, not open).
FILE_File* FILE_New();

// Closes the file when it is open and frees the object.  Disposal cannot
// raise: a failure to write data still buffered is reported on standard
// error, so close a written file with FILE_Close to see such failures.
void FILE_Dispose(FILE_File* file);

// Sets the path ("\" read as "/").  While the file is open this changes only
// the name, not the open file.
void FILE_SetSpecName(FILE_File* file, std::string_view path);

// The path as set.
std::string FILE_GetSpecName(const FILE_File* file);

// The absolute path of the open file as the system names it (symbolic links
// resolved); for a closed file, the absolute form of the path as set.
std::string FILE_GetRealName(const FILE_File* file);

// Whether something exists at the path.
bool FILE_Find(const FILE_File* file);

// Opens the existing file in the given mode.  Write mode empties it, so a
// reused file keeps no stale tail.  Answers false (no error raised) when the
// file is missing, is a folder, cannot be opened, or is already open; read
// mode opens regular files only (see FILE_OpenRegular).
bool FILE_TryOpen(FILE_File* file, int mode);

// Creates (or empties) the file and opens it for writing, with the
// permissions given (such as 0664) less the process's umask.  The creator
// and type codes of other systems are accepted and ignored.  Answers false
// (no error raised) on failure.
bool FILE_TryCreateOpen(FILE_File* file, int permissions, std::uint32_t creator,
                        std::uint32_t type);

// Creates a file that did not exist before, named by the folder (a trailing
// separator is optional; "" is the current folder), the prefix and six
// characters chosen so that no file of that name exists, and opens it for
// writing with the permissions given less the umask.  The file's name becomes
// that path.  Raises (severity 3, code -999, "@1" the system's reason, "@3"
// the folder) when no such file can be made.
void FILE_CreateUnique(FILE_File* file, std::string_view folder, std::string_view prefix,
                       int permissions);
// Removes the files of the folder that FILE_CreateUnique made with this
// prefix (the prefix and six letters or digits) and that no open file holds
// any more: the leftovers of writes that ended before their file was put in
// place.  A file that FILE_CreateUnique made stays held while it is open,
// in this process or another.  Answers how many were removed.
int FILE_RemoveUnheldUnique(std::string_view folder, std::string_view prefix);

// Opens the file in the given mode and raises on failure (read mode: what is
// no regular file too, "@2" saying what it is).  Write mode creates a missing
// file with permissions 0666 less the umask.  The options word of other
// systems is accepted and has no meaning here.
void FILE_Open(FILE_File* file, int mode, int options);

// Writes buffered data and closes the file.  Answers true once closed, false
// when the file was not open; raises when buffered data cannot be written or
// the system reports a failure on closing (the file is closed all the same).
bool FILE_Close(FILE_File* file);

// Writes buffered data and has the system store the file's data on its disk
// before answering; raises like a write when either fails.
void FILE_Sync(FILE_File* file);

// Sets the permission bits of an open file; answers false when the system
// refuses.
bool FILE_SetPermissions(FILE_File* file, std::uint32_t permissions);

// Writes all count bytes at the current position (buffered); raises on any
// failure, never writes part of the data silently.
void FILE_WriteNBytes(FILE_File* file, const void* data, std::size_t count);

// Reads up to count bytes from the current position and answers how many
// were read: fewer only at the end of the file, which is not an error.
std::size_t FILE_ReadNBytes(FILE_File* file, void* data, std::size_t count);

// The current position in bytes from the start; 0 for a closed file.
std::int64_t FILE_CurBinaryOffset(const FILE_File* file);

// Moves to a position (data still buffered for writing is written first).
// Positions past the end are allowed; a later write fills the gap with zero
// bytes.  Raises when the file is not open or the position is negative.
void FILE_SeekBinaryTo(FILE_File* file, std::int64_t offset);
