/*
 * Makes the text of a template from its items, and writes and reads such text as files.
 * TextOfItems indents by two bits in each item's kind. Write fills a temporary file beside the
 * target and renames it into place as its last step, while Read fills a local string first, so
 * either one changes its target only after everything before has succeeded.
 */
#include "export/TemplateFile.h"

#include "export/AExportItem.h"
#include "framework/base/TextLines.h"
#include "kit/files/fmgr.h"
#include "kit/files/input.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>

namespace templatefile {

namespace {

// Kind bits: the item opens a block (FILE, LOOP, LINE, IF, ELSE), the item
// ends one (END rows, ELSE).
constexpr std::int32_t kOpensBlock = 0x1000;
constexpr std::int32_t kEndsBlock = 0x2000;

// Must be called right after the failing call, before another one can change errno.
std::string Reason() { return errno != 0 ? std::string(std::strerror(errno)) : std::string("unknown error"); }

}  // namespace

std::string TextOfItems(const std::vector<const AExportItem*>& items) {
    std::string text;
    std::string indent;
    for (const AExportItem* item : items) {
        const std::int32_t kind = item->ItemKind();
        // ELSE has both bits: it loses a tab before its own row and gives one back after it. IF,
        // EXPR, ELSE, EXPR, END IF thus get 0, 1, 0, 1 and 0 tabs.
        if ((kind & kEndsBlock) != 0 && !indent.empty()) indent.pop_back();
        text += indent + item->OutlineText() + "\n";
        if ((kind & kOpensBlock) != 0) indent += '\t';
    }
    text += "\n";
    return text;
}

bool Write(const std::string& chosen, const std::string& text, std::string& reason) {
    // A name that is a symbolic link writes the file it links to, the link
    // kept.
    std::string path;
    if (!FMGR_FollowLinks(chosen, &path, &reason)) return false;
    const std::string part = path + ".part";
    // Cleared so that an older error is not given as the reason for a failing fopen.
    errno = 0;
    std::FILE* file = std::fopen(part.c_str(), "wb");
    if (file == nullptr) {
        reason = Reason();
        return false;
    }
    // The new file keeps the old one's permissions.
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) (void)::fchmod(::fileno(file), old.st_mode & 07777);
    bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // Taken before fclose, which may set errno anew.
    if (!written) reason = Reason();
    // Buffered bytes may reach the disk only at the close, so a full disk can show up here first.
    // An earlier reason is kept.
    if (std::fclose(file) != 0 && written) {
        written = false;
        reason = Reason();
    }
    std::error_code error;
    if (written) std::filesystem::rename(part, path, error);
    if (written && error) {
        written = false;
        reason = error.message();
    }
    // Removes the partial file after a failed write or rename.
    if (!written) std::filesystem::remove(part, error);
    return written;
}

bool Read(const std::string& path, std::string& text, std::string& reason) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        reason = "it is a folder";
        return false;
    }
    kit::files::InputFile in(path);
    if (!in) {
        reason = in.Reason();
        return false;
    }
    std::string read((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        reason = "it could not be read";
        return false;
    }
    text = std::move(read);
    DropByteOrderMark(text);
    return true;
}

}  // namespace templatefile
