/*
 * Reads and writes files through one buffer per file, which holds either read-ahead or pending
 * output, never both. Reads, writes and seeks switch it between the two, flushing or dropping its
 * content first so that the system's position and the logical one agree before the next transfer.
 * Inner helpers answer an errno; the public calls turn it into false or into a raised error naming
 * the file. Closing writes out what is pending, so a file has to be closed or disposed of for its
 * last bytes to arrive. Uniquely named files are held by a lock, which tells those in use from
 * leftovers.
 */
#include "kit/files/file.h"

#include "kit/core/err.h"
#include "kit/files/fname.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <memory>
#include <random>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

// Also the limit from which a transfer bypasses the buffer.
constexpr std::size_t kBufferSize = 64 * 1024;

enum class BufferState { Empty, Reading, Writing };

std::string Reason(int err) { return FILE_ErrorReason(err); }

// The error number of a file of this mode for reading: 0 for a regular file.
int RegularFileError(mode_t mode) {
    if (S_ISREG(mode)) return 0;
    if (S_ISDIR(mode)) return EISDIR;
    if (S_ISFIFO(mode)) return FILE_ErrNamedPipe;
    if (S_ISSOCK(mode)) return FILE_ErrSocket;
    // Character and block devices and whatever else is left; a symbolic link does not get here,
    // because stat and fstat report its target.
    return FILE_ErrDevice;
}

}  // namespace

std::string FILE_ErrorReason(int err) {
    switch (err) {
        case FILE_ErrNamedPipe: return "Is a named pipe, not a regular file";
        case FILE_ErrDevice: return "Is a device, not a regular file";
        case FILE_ErrSocket: return "Is a socket, not a regular file";
        // The kit's own codes share the int with errno values, so they have to be picked out
        // before the system's texts are asked.
        default: return std::error_code(err, std::generic_category()).message();
    }
}

// The caller owns the descriptor returned. On failure it is -1 and the error is non-zero; error
// may be null when the reason does not matter.
int FILE_OpenRegular(std::string_view path, int* error) {
    const std::string name(path);
    int err = 0;
    // Looked at before it is opened, so that no device is opened at all,
    // and again once open, in case the name was given to another file
    // meanwhile; the opening never waits for a pipe's writer.
    struct stat st {};
    if (name.empty()) {
        err = ENOENT;
    } else if (::stat(name.c_str(), &st) != 0) {
        err = errno;
    } else {
        err = RegularFileError(st.st_mode);
    }
    int fd = -1;
    if (err == 0) {
        fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            err = errno;
        } else if (::fstat(fd, &st) != 0 || (err = RegularFileError(st.st_mode)) != 0 ||
                   ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
            // Still zero means that fstat or fcntl failed; errno is read before close can
            // overwrite it.
            if (err == 0) err = errno;
            ::close(fd);
            fd = -1;
        }
    }
    if (error != nullptr) *error = err;
    return fd;
}

struct FILE_File {
    std::string specName;  // as set, native separators
    std::string realName;  // while open
    int fd = -1;
    int mode = FILE_ModeRead;

    // The buffer holds either bytes read ahead (Reading: the file's bytes
    // from bufferOffset on, of which `used` are valid and `cursor` consumed)
    // or bytes not yet written (Writing: `used` bytes that belong at
    // bufferOffset).  With Empty the system's position is bufferOffset.
    std::unique_ptr<char[]> buffer;
    BufferState state = BufferState::Empty;
    std::int64_t bufferOffset = 0;
    std::size_t used = 0;
    std::size_t cursor = 0;

    bool IsOpen() const { return fd >= 0; }

    // The logical position, where the next byte is read or written. With bufferOffset 1000,
    // Reading with cursor 24 gives 1024 and Writing with used 10 gives 1010.
    std::int64_t Position() const {
        switch (state) {
            case BufferState::Reading:
                return bufferOffset + static_cast<std::int64_t>(cursor);
            case BufferState::Writing:
                return bufferOffset + static_cast<std::int64_t>(used);
            case BufferState::Empty:
                break;
        }
        return bufferOffset;
    }

    // Allocated at the first buffered transfer and freed by CloseFile, so a file that is only
    // opened costs no buffer.
    char* Buffer() {
        if (!buffer) buffer = std::make_unique<char[]>(kBufferSize);
        return buffer.get();
    }
};

namespace {

// Does not return, so callers bring the file's fields into a consistent state before they call it.
[[noreturn]] void RaiseWriteFailure(const FILE_File* file, int err) {
    kit::Raise(3, -999, 0, Reason(err), "", file->specName);
}

[[noreturn]] void RaiseReadFailure(const FILE_File* file, int err) {
    kit::Raise(3, -996, 7, "", Reason(err), file->specName);
}

// Writes all bytes at the system's position; answers 0 or the errno.
int WriteAll(int fd, const char* data, std::size_t count, std::size_t* written) {
    *written = 0;
    while (*written < count) {
        // The system may take fewer bytes than asked: of 100, a first write of 60 leaves 40 for
        // the next round, starting at data + 60.
        const ssize_t n = ::write(fd, data + *written, count - *written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // Without this a write that makes no progress would loop forever.
        if (n == 0) return ENOSPC;
        *written += static_cast<std::size_t>(n);
    }
    return 0;
}

// Reads what is there up to count bytes; answers 0 or the errno.
int ReadSome(int fd, char* data, std::size_t count, std::size_t* got) {
    for (;;) {
        // A short count is a success here, and zero means end of file; FILE_ReadNBytes does the
        // looping.
        const ssize_t n = ::read(fd, data, count);
        if (n >= 0) {
            *got = static_cast<std::size_t>(n);
            return 0;
        }
        if (errno != EINTR) return errno;
    }
}

// Writes the bytes waiting in the buffer; answers 0 or the errno.  The
// buffer is empty afterwards either way.
int FlushPending(FILE_File* file) {
    if (file->state != BufferState::Writing) return 0;
    std::size_t written = 0;
    const int err = WriteAll(file->fd, file->buffer.get(), file->used, &written);
    // Advances by what reached the file, not by used, so that the offset still matches the
    // system's position after a failure: 100 bytes pending at 500 with 40 written give 540.
    file->bufferOffset += static_cast<std::int64_t>(written);
    file->used = 0;
    file->state = BufferState::Empty;
    return err;
}

void Flush(FILE_File* file) {
    // The buffer is already empty when this raises, so a later flush or close does not write the
    // same bytes twice.
    if (const int err = FlushPending(file)) RaiseWriteFailure(file, err);
}

// Leaves the buffer empty with the system's position at the logical one.
void DropReadAhead(FILE_File* file) {
    if (file->state != BufferState::Reading) return;
    // Taken before the state changes, since Position depends on it. After 10 bytes consumed of a
    // full first buffer the system stands at 65536 and has to go back to 10.
    const std::int64_t position = file->Position();
    file->state = BufferState::Empty;
    file->used = file->cursor = 0;
    file->bufferOffset = position;
    if (::lseek(file->fd, position, SEEK_SET) < 0) RaiseWriteFailure(file, errno);
}

// Only bookkeeping: the system's position is not moved, and pending output would be lost, so
// callers flush first and seek where needed.
void ResetBuffer(FILE_File* file, std::int64_t offset) {
    file->state = BufferState::Empty;
    file->used = file->cursor = 0;
    file->bufferOffset = offset;
}

// Opens the path with the flags; answers 0 or the errno.
int OpenFile(FILE_File* file, int mode, int flags, mode_t permissions) {
    // Opening over an open file would leak its descriptor and lose its pending bytes.
    if (file->IsOpen()) return EBUSY;
    if (file->specName.empty()) return ENOENT;
    int fd = -1;
    // Reading accepts regular files only and ignores flags and permissions; writing turns away
    // just directories.
    if (mode == FILE_ModeRead) {
        int err = 0;
        fd = FILE_OpenRegular(file->specName, &err);
        if (fd < 0) return err;
    } else {
        fd = ::open(file->specName.c_str(), flags | O_CLOEXEC, permissions);
        if (fd < 0) return errno;
        struct stat st {};
        if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
            // st starts zeroed, so a failed fstat does not look like a directory and errno is
            // used.
            const int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
            ::close(fd);
            return err;
        }
    }
    // The file is touched only from here on, so a failed open leaves it closed and ready for
    // another try.
    file->fd = fd;
    file->mode = mode;
    ResetBuffer(file, 0);
    char resolved[PATH_MAX];
    // On Linux this entry links to the file actually opened, which gives its path with symbolic
    // links resolved.
    const std::string procPath = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(procPath.c_str(), resolved, sizeof resolved);
    // readlink cuts a long path without notice, so a result that fills the array counts as cut and
    // the name is built from specName instead.
    if (n > 0 && static_cast<std::size_t>(n) < sizeof resolved) {
        file->realName.assign(resolved, static_cast<std::size_t>(n));
    } else {
        file->realName = FNAME_CvtToAbsolute(file->specName);
    }
    return 0;
}

int FlagsFor(int mode) {
    // Read and write access lets a file opened for writing also be read back. O_CREAT is absent,
    // so FILE_TryOpen fails on a missing file, while FILE_Open adds the flag.
    return mode == FILE_ModeWrite ? (O_RDWR | O_TRUNC) : O_RDONLY;
}

// Closes the descriptor; answers 0 or the errno of the first failure
// (buffered data first, then the close itself).
int CloseFile(FILE_File* file) {
    int err = FlushPending(file);
    // Linux releases the descriptor even when close reports EINTR, so that case is neither retried
    // nor counted as a failure. An earlier flush error is kept.
    if (::close(file->fd) != 0 && err == 0 && errno != EINTR) err = errno;
    file->fd = -1;
    file->realName.clear();
    ResetBuffer(file, 0);
    file->buffer.reset();
    return err;
}

}  // namespace

FILE_File* FILE_New() { return new FILE_File(); }

void FILE_Dispose(FILE_File* file) {
    if (file == nullptr) return;
    if (file->IsOpen()) {
        // Disposal reports lost data on stderr instead of raising, so the object is freed in
        // either case.
        if (const int err = CloseFile(file)) {
            std::fprintf(stderr, "kit: data of \"%s\" may be lost: %s\n", file->specName.c_str(),
                         Reason(err).c_str());
        }
    }
    delete file;
}

// On an open file this changes the name used in messages and by the next open; the descriptor and
// realName stay as they are.
void FILE_SetSpecName(FILE_File* file, std::string_view path) {
    file->specName = kit::files::NativePath(path);
}

std::string FILE_GetSpecName(const FILE_File* file) { return file->specName; }

std::string FILE_GetRealName(const FILE_File* file) {
    if (file->IsOpen()) return file->realName;
    return FNAME_CvtToAbsolute(file->specName);
}

bool FILE_Find(const FILE_File* file) {
    struct stat st {};
    // stat follows links, so a dangling link counts as missing, while a directory counts as found.
    return !file->specName.empty() && ::stat(file->specName.c_str(), &st) == 0;
}

bool FILE_TryOpen(FILE_File* file, int mode) {
    return OpenFile(file, mode, FlagsFor(mode), 0) == 0;
}

bool FILE_TryCreateOpen(FILE_File* file, int permissions, std::uint32_t, std::uint32_t) {
    // The mask keeps the permission, set-id and sticky bits; the process's umask still applies to
    // a new file.
    return OpenFile(file, FILE_ModeWrite, O_RDWR | O_CREAT | O_TRUNC,
                    static_cast<mode_t>(permissions) & 07777) == 0;
}

void FILE_CreateUnique(FILE_File* file, std::string_view folder, std::string_view prefix,
                       int permissions) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::mt19937_64 random{std::random_device{}()};
    std::string base = kit::files::NativePath(folder);
    if (!base.empty() && base.back() != '/') base += '/';
    base += kit::files::NativePath(prefix);
    const std::string previous = file->specName;
    int err = EEXIST;
    // O_EXCL makes a taken name fail with EEXIST, and only that leads to another try. Any other
    // error, such as EBUSY for a file already open, ends the loop at once.
    for (int attempt = 0; attempt < 100 && err == EEXIST; ++attempt) {
        std::string candidate = base;
        // Subtracting one leaves out the terminating zero, so each place has 62 choices.
        for (int i = 0; i < 6; ++i) candidate += kLetters[random() % (sizeof kLetters - 1)];
        file->specName = candidate;
        err = OpenFile(file, FILE_ModeWrite, O_RDWR | O_CREAT | O_EXCL,
                       static_cast<mode_t>(permissions) & 07777);
    }
    if (err != 0) {
        file->specName = previous;
        kit::Raise(3, -999, 0, Reason(err), "", std::string(folder));
    }
    // Held while open, so that no other writer takes it for a leftover.
    (void)::flock(file->fd, LOCK_EX | LOCK_NB);
}

int FILE_RemoveUnheldUnique(std::string_view folder, std::string_view prefix) {
    std::string base = kit::files::NativePath(folder);
    if (base.empty()) base = ".";
    const std::string start = kit::files::NativePath(prefix);
    DIR* listing = ::opendir(base.c_str());
    if (listing == nullptr) return 0;
    if (base.back() != '/') base += '/';
    int removed = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        // FILE_CreateUnique appends six characters: with the prefix "tmp" only names of nine
        // characters qualify.
        if (name.size() != start.size() + 6 || !name.starts_with(start)) continue;
        const std::string_view tail = name.substr(start.size());
        if (!std::all_of(tail.begin(), tail.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); })) {
            continue;
        }
        const std::string path = base + std::string(name);
        // O_NOFOLLOW refuses a symbolic link, and O_NONBLOCK keeps a pipe of a matching name from
        // stalling the scan.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) continue;
        // One describes the open descriptor, the other the name. Equal device and inode numbers
        // show that the name still leads to the file that was locked; closing the descriptor gives
        // the lock up.
        struct stat opened {};
        struct stat named {};
        // Only a plain file that nobody holds, and still the one of that
        // name when it goes.
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::lstat(path.c_str(), &named) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino &&
            ::unlink(path.c_str()) == 0) {
            ++removed;
        }
        ::close(fd);
    }
    ::closedir(listing);
    return removed;
}

void FILE_Sync(FILE_File* file) {
    if (!file->IsOpen()) RaiseWriteFailure(file, EBADF);
    // fsync reaches only what the system already has, so the buffer goes first.
    Flush(file);
    while (::fsync(file->fd) != 0) {
        if (errno != EINTR) RaiseWriteFailure(file, errno);
    }
}

bool FILE_SetPermissions(FILE_File* file, std::uint32_t permissions) {
    // Works on the open descriptor, so a renamed file is still the one changed; the umask plays no
    // part.
    return file->IsOpen() && ::fchmod(file->fd, static_cast<mode_t>(permissions & 07777)) == 0;
}

void FILE_Open(FILE_File* file, int mode, int) {
    // Write mode creates a missing file and empties an existing one.
    const int flags = mode == FILE_ModeWrite ? (FlagsFor(mode) | O_CREAT) : FlagsFor(mode);
    if (const int err = OpenFile(file, mode, flags, 0666)) RaiseReadFailure(file, err);
}

bool FILE_Close(FILE_File* file) {
    if (!file->IsOpen()) return false;
    // The descriptor is gone by the time this raises, so calling again just answers false.
    if (const int err = CloseFile(file)) RaiseWriteFailure(file, err);
    return true;
}

void FILE_WriteNBytes(FILE_File* file, const void* data, std::size_t count) {
    if (!file->IsOpen() || file->mode != FILE_ModeWrite) RaiseWriteFailure(file, EBADF);
    if (count == 0) return;
    // Read-ahead has moved the system's position past the logical one, and the new bytes belong at
    // the latter.
    DropReadAhead(file);
    const char* bytes = static_cast<const char*>(data);
    // With 60000 bytes pending, 5000 more fit in the 65536, while 6000 would make 66000 and force
    // a flush first.
    if (file->state == BufferState::Writing &&
        (file->used + count > kBufferSize || count >= kBufferSize)) {
        Flush(file);
    }
    if (count >= kBufferSize) {
        // Too big to be worth buffering: straight to the file.
        std::size_t written = 0;
        const int err = WriteAll(file->fd, bytes, count, &written);
        file->bufferOffset += static_cast<std::int64_t>(written);
        if (err != 0) RaiseWriteFailure(file, err);
        return;
    }
    // Coming from Empty, bufferOffset is already the logical position, so the new bytes belong
    // there.
    if (file->state != BufferState::Writing) {
        file->state = BufferState::Writing;
        file->used = 0;
    }
    std::memcpy(file->Buffer() + file->used, bytes, count);
    file->used += count;
}

std::size_t FILE_ReadNBytes(FILE_File* file, void* data, std::size_t count) {
    if (!file->IsOpen()) RaiseReadFailure(file, EBADF);
    // Pending bytes must be in the file, and the system's position after them, before reading goes
    // on.
    if (file->state == BufferState::Writing) Flush(file);
    char* out = static_cast<char*>(data);
    std::size_t done = 0;
    while (done < count) {
        if (file->state == BufferState::Reading && file->cursor < file->used) {
            const std::size_t take = std::min(count - done, file->used - file->cursor);
            std::memcpy(out + done, file->Buffer() + file->cursor, take);
            file->cursor += take;
            done += take;
            continue;
        }
        // The buffer is used up: the system's position is the logical one.
        ResetBuffer(file, file->Position());
        std::size_t got = 0;
        // A large remainder goes straight to the caller's memory. With 1000 bytes buffered and
        // 100000 wanted, the 1000 are copied first and the other 99000 are read directly.
        if (count - done >= kBufferSize) {
            if (const int err = ReadSome(file->fd, out + done, count - done, &got)) {
                RaiseReadFailure(file, err);
            }
            file->bufferOffset += static_cast<std::int64_t>(got);
            done += got;
        } else {
            // Asks for a full buffer even when a few bytes are wanted, so that small reads share
            // one system call.
            if (const int err = ReadSome(file->fd, file->Buffer(), kBufferSize, &got)) {
                RaiseReadFailure(file, err);
            }
            file->state = BufferState::Reading;
            file->used = got;
        }
        if (got == 0) break;  // end of file
    }
    // Less than count means the end of the file was reached; errors raise instead.
    return done;
}

std::int64_t FILE_CurBinaryOffset(const FILE_File* file) {
    return file->IsOpen() ? file->Position() : 0;
}

void FILE_SeekBinaryTo(FILE_File* file, std::int64_t offset) {
    if (!file->IsOpen()) RaiseWriteFailure(file, EBADF);
    if (offset < 0) RaiseWriteFailure(file, EINVAL);
    // A target within the read-ahead only moves the cursor. The end itself is included: with 100
    // bytes buffered from 0, offset 100 stays here and the next read refills, while 101 goes on to
    // lseek.
    if (file->state == BufferState::Reading && offset >= file->bufferOffset &&
        offset <= file->bufferOffset + static_cast<std::int64_t>(file->used)) {
        file->cursor = static_cast<std::size_t>(offset - file->bufferOffset);
        return;
    }
    // Pending output belongs at the old position, so it is written before the move.
    Flush(file);
    ResetBuffer(file, offset);
    if (::lseek(file->fd, offset, SEEK_SET) < 0) RaiseWriteFailure(file, errno);
}
