/*
 * Wraps one kit file handle: it lets the user choose a name, opens, reads, writes, moves and
 * deletes the file, and holds the text and name helpers around that. fOpen tells whether the
 * handle is open and decides which name GetPath answers; fHasFile tells whether a real file stands
 * behind the name. A chooser only sets the name, and CreateOrOpen or OpenForReading must follow
 * before data can move. To write beside an existing file, CreateTemporary opens a new file in the
 * target's folder and MoveTo closes it and gives it the final name.
 */
#include "framework/AFile.h"

#include <climits>
#include <iterator>
#include <optional>

#include "framework/Alerts.h"
#include "framework/SystemServices.h"
#include "framework/base/TextLines.h"
#include "kit/core/err.h"
#include "kit/events/event.h"
#include "kit/files/file.h"
#include "kit/files/fmgr.h"
#include "kit/files/fname.h"
#include "kit/files/input.h"

namespace {

// Sizes and offsets beyond 32 bits stop at the limit instead of wrapping: 3000000000 becomes
// 2147483647, not a negative number.
std::int32_t Clamp32(std::int64_t value) {
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

}  // namespace

bool ReadTextFile(const std::string& path, std::string& text, std::string* reason) {
    kit::files::InputFile in(path);
    if (reason != nullptr) *reason = in.Reason();
    if (!in) return false;
    std::string read((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return false;
    DropByteOrderMark(read);
    // The caller's text is replaced only here, so a failed read leaves it as it was.
    text = std::move(read);
    return true;
}

std::string CannotOpenText(const std::string& path, const std::string& reason) {
    return "\"" + path + "\" cannot be opened. " + reason + ".";
}

std::string FourCharText(std::uint32_t code) {
    if (code == 0) return {};
    std::string text(4, ' ');
    // The highest byte comes first: 0x41424344 gives "ABCD". Code 0 gives an empty text instead of
    // four null characters.
    for (int i = 0; i < 4; ++i) text[static_cast<std::size_t>(i)] = static_cast<char>((code >> (24 - 8 * i)) & 0xFF);
    return text;
}

AFile::AFile() : fFile(FILE_New()) { FILEW_ResetSearchPattern(&fSearchPattern); }

AFile::~AFile() {
    // A destructor cannot report: the pending error stays what it was.
    kit::QuietFrame([this] { Close(); });
    FILE_Dispose(fFile);
}

int AFile::ChooseNewFile(const std::string& prompt, const std::string& defaultName) {
    EVENT_Update();
    fDialogKind = 1;
    const std::optional<std::string> chosen =
        FILEW_GetFileName(prompt, MakeValidFileName(defaultName), &fSearchPattern, FILEW_Save);
    if (!chosen) return 0;
    std::string name = *chosen;
    // Only the file's own name counts: a dot in a folder's name is no
    // extension.
    if (!fDefaultExtension.empty() && FNAME_SplitFile(name).name.find('.') == std::string::npos) {
        name += "." + fDefaultExtension;
    }
    // Asked after the extension was added, so that the question is about the name that will really
    // be used. A refusal returns before SetName and keeps the previous name.
    if (FMGR_Exists(name) &&
        !WarningAlert("File '" + name + "' already exists.  Do you want to replace it?")) {
        return 0;
    }
    SetName(name);
    return 1;
}

int AFile::CreateOrOpen() {
    // An existing file is opened for writing; otherwise one is created with the creator and type
    // held now, so SetFileKind must come before this call to affect a new file.
    const bool opened = FILE_Find(fFile) ? FILE_TryOpen(fFile, FILE_ModeWrite)
                                         : FILE_TryCreateOpen(fFile, kPermissions, fCreator, fType);
    if (!opened) return 0;
    fOpen = 1;
    fHasFile = 1;
    return 1;
}

int AFile::ChooseExistingFile(const std::string& prompt, const std::string& initialName) {
    fDialogKind = 0;
    const std::optional<std::string> chosen =
        FILEW_GetFileName(prompt, initialName, &fSearchPattern, FILEW_Open);
    if (!chosen) {
        // Unlike ChooseNewFile, cancelling here clears the name, so the earlier choice is lost.
        SetName("");
        return 0;
    }
    SetName(*chosen);
    return 1;
}

int AFile::OpenForReading() {
    // The kit's refusal names the file and the system's reason (a folder,
    // no permission, no such file): the alert passes both on.
    std::string reason;
    bool opened = false;
    // The inner frame copies the reason and passes the failure on; the outer one stops it, so that
    // the code below can show the alert. The flag stays false when FILE_Open raises, because the
    // line that sets it is then skipped.
    kit::QuietFrame([&] {
        kit::CatchFrame(
            [&] {
                FILE_Open(fFile, FILE_ModeRead, 0);
                opened = true;
            },
            [&reason](const kit::ErrorRecord& failure) {
                reason = failure.args[1];
                return kit::FrameEnd::Propagate;
            });
    });
    if (opened) {
        fOpen = 1;
        fHasFile = 1;
        return 1;
    }
    CriticalOkAlert(reason.empty() ? std::string("Unknown error while openning file")
                                   : CannotOpenText(GetPath(), reason));
    return 0;
}

int AFile::Close() {
    if (fOpen == 0) return 0;
    // The kit closes the file even when it raises.
    fOpen = 0;
    return FILE_Close(fFile) ? 1 : 0;
}

int AFile::Write(const void* data, std::int32_t count) {
    if (count > 0) FILE_WriteNBytes(fFile, data, static_cast<std::size_t>(count));
    return 1;
}

int AFile::Read(void* data, std::int32_t count) {
    if (count < 0) return 0;
    const auto wanted = static_cast<std::size_t>(count);
    // A short read counts as failure: when 100 bytes are asked for and 60 are left, the answer is
    // 0.
    return FILE_ReadNBytes(fFile, data, wanted) == wanted ? 1 : 0;
}

// Only this file must have a real file behind it; the other is compared by name alone.
int AFile::SameFile(AFile* other) { return HasFile() != 0 && SameName(other) != 0 ? 1 : 0; }

int AFile::SameName(AFile* other) {
    if (other == nullptr) return 0;
    // Both names are made absolute first, so a relative and a full path to one place compare
    // equal.
    return FNAME_CvtToAbsolute(GetPath()) == FNAME_CvtToAbsolute(other->GetPath()) ? 1 : 0;
}

std::string AFile::GetPath() {
    return fOpen != 0 ? FILE_GetRealName(fFile) : FILE_GetSpecName(fFile);
}

std::string AFile::GetFileName() { return FNAME_SplitFile(GetPath()).name; }

int AFile::ResolveName() {
    if (!FILE_Find(fFile)) return 0;
    SetName(FNAME_CvtToAbsolute(GetPath()));
    return 1;
}

int AFile::CopySpec(AFile* other) {
    // Taken before Close, because GetPath may answer another name once a file is closed, and the
    // other file may be this one.
    const std::string path = other->GetPath();
    // The kit file must not stay open under another name.
    Close();
    SetName(path);
    fHasFile = other->HasFile();
    return fHasFile;
}

std::int32_t AFile::FreeDiskSpace() { return FMGR_QueryFreeSpace(FNAME_QueryComps(GetPath()).drive); }

void AFile::SetName(const std::string& path) { FILE_SetSpecName(fFile, path); }

// CreateTemporary and RemoveLeftovers both build the prefix here; if they differed, leftovers
// would no longer be found. The target's name in it limits the clean-up to temporary files of that
// target.
std::string AFile::TemporaryPrefix(const std::string& targetName) {
    return TempFileName() + "-" + FNAME_MakeValidIn(targetName, FNAME_GetCurSyntax()) + "-";
}

int AFile::RemoveLeftovers(const std::string& targetPath) {
    const FNAME_Split target = FNAME_SplitFile(targetPath);
    return FILE_RemoveUnheldUnique(target.folder, TemporaryPrefix(target.name));
}

void AFile::CreateTemporary(const std::string& targetPath) {
    Close();
    const FNAME_Split target = FNAME_SplitFile(targetPath);
    // Saves of this file that ended before their rename (a full disk, a
    // killed program) left their temporary files; those no running program
    // still writes go.
    RemoveLeftovers(targetPath);
    // Made in the target's own folder, so that the later rename need not cross to another drive.
    FILE_CreateUnique(fFile, target.folder, TemporaryPrefix(target.name), kPermissions);
    fOpen = 1;
    fHasFile = 1;
    // The file that will replace the target keeps the target's permissions,
    // so that saving never opens a private project to others.
    FMGR_NodeInfo info;
    // Without an existing target file the new one keeps kPermissions.
    if (FMGR_QueryNodeInfo(targetPath, &info) && !info.isFolder) {
        FILE_SetPermissions(fFile, info.permissions);
    }
}

void AFile::Sync() {
    if (fOpen != 0) FILE_Sync(fFile);
}

int AFile::Delete() {
    if (fHasFile == 0) return 0;
    Close();
    return FMGR_DeleteFile(GetPath()) ? 1 : 0;
}

int AFile::MoveTo(const std::string& newPath) {
    Close();
    // Emptied first, so that it never shows the reason of an earlier move.
    fMoveFailure.clear();
    if (!FMGR_Rename(GetPath(), newPath, &fMoveFailure)) return 0;
    SetName(newPath);
    fHasFile = 1;
    return 1;
}

std::int32_t AFile::GetSize() {
    FMGR_NodeInfo info;
    if (!FMGR_QueryNodeInfo(GetPath(), &info)) return 0;
    return Clamp32(info.size);
}

void AFile::SetFileKind(std::uint32_t creator, std::uint32_t type) {
    fCreator = creator;
    fType = type;
}

void AFile::AddFilter(const std::string& pattern, const std::string& description, std::uint32_t kind,
                      int allFiles) {
    FILEW_SearchPatternAddFilter(&fSearchPattern, description, pattern, FourCharText(kind));
    if (allFiles != 0) {
        FILEW_SearchPatternAddFilter(&fSearchPattern, "All Files (*.*)", "*.*", "****");
    }
}

void AFile::SetDefaultExtension(const std::string& extension) { fDefaultExtension = extension; }

std::int32_t AFile::GetPosition() { return Clamp32(FILE_CurBinaryOffset(fFile)); }

void AFile::SetPosition(std::int32_t offset) { FILE_SeekBinaryTo(fFile, offset); }

std::string MakeValidFileName(const std::string& name) {
    std::string valid = name;
    for (char& c : valid) {
        if (c == ' ' || c == '\\' || c == '.') c = '_';
    }
    // The loop turned every dot into an underscore; the last one returns as the extension's dot,
    // unless it starts the name: "a.b.txt" becomes "a_b.txt", but ".txt" becomes "_txt".
    const std::size_t lastDot = name.rfind('.');
    if (lastDot != std::string::npos && lastDot > 0) valid[lastDot] = '.';
    // Win32s takes only eight characters before the dot: "my.long.file.txt" is "my_long_file.txt"
    // by now, its dot at 12, so four characters go and "my_long_.txt" remains.
    if (IsWin32s()) {
        const std::size_t dot = valid.rfind('.');
        if (dot == std::string::npos) {
            if (valid.size() > 8) valid.resize(8);
        } else if (dot > 8) {
            valid.erase(8, dot - 8);
        }
    }
    return FNAME_MakeValidIn(valid, FNAME_GetCurSyntax());
}
