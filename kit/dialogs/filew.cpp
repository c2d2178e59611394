/*
 * Runs the file and folder dialogs and remembers the folder last used. RunFileDialog records the
 * dialog, builds a FileDialog and shows it, then takes a queued answer or hands over to Run. Run
 * restarts the modal window until a choice holds: the list and the filter end a run with an Ending
 * code, and Run acts on it by entering a folder, listing again or passing a name to Accept. A
 * chosen path sets the shared current folder, where the next dialog opens unless its proposed name
 * brings its own.
 */
#include "kit/dialogs/filew.h"

#include "kit/backend/dsply.h"
#include "kit/core/time.h"
#include "kit/dialogs/DialogWindow.h"
#include "kit/dialogs/FolderListing.h"
#include "kit/dialogs/alrtw.h"
#include "kit/events/event.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "kit/widgets/cbox.h"
#include "kit/widgets/lbox.h"
#include "kit/widgets/sbar.h"
#include "kit/widgets/tarea.h"
#include "kit/widgets/ted.h"

#include <algorithm>
#include <filesystem>

namespace {

namespace d = kit::dialogs::detail;
namespace fs = std::filesystem;

std::string CurrentDir() {
    std::string& dir = d::DS().currentDir;
    // An empty string means that no folder is set yet: the process's working folder is looked up
    // and kept. If that fails, the string stays empty and the next call tries again.
    if (dir.empty()) {
        std::error_code ec;
        dir = fs::current_path(ec).string();
    }
    return dir;
}

// How a run of the dialog window ended.
enum Ending : int {
    // The buttons carry these codes as their answers, and the list and the filter pass them to
    // WIN_ModalReturn; Run treats a code it does not know as Cancel.
    kCancel = 0,
    kOk = 1,           // the OK button, or Return outside the list
    kActivateRow = 5,  // a double click or Return on a row of the list
    kUp = 6,           // the button to the parent folder
    kFilterChosen = 7,
};

constexpr std::int16_t kWidth = 500;
constexpr std::int64_t kTypeAheadMs = 1000;
constexpr std::int16_t kHeight = 440;

kit::Rect R(int x, int y, int w, int h) {
    return {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), static_cast<std::int16_t>(w),
            static_cast<std::int16_t>(h)};
}

// A file or folder dialog as a person sees it: the folder's path, its
// entries, the name, the filter, a line for what is wrong and the buttons.
class FileDialog {
public:
    FileDialog(bool folderMode, int mode, const std::string& prompt, const std::string& initial,
               const FILEW_SearchPattern* pattern);
    // Closing here covers each way out of RunFileDialog once the dialog is built, exceptions
    // included. Copying is ruled out because two copies would close the same window, and the
    // widgets' client pointers know just one address.
    ~FileDialog() { d::Close(window_); }
    FileDialog(const FileDialog&) = delete;
    FileDialog& operator=(const FileDialog&) = delete;

    kit::Window* Window() const { return window_; }
    kit::Widget* NameField() const { return name_; }
    kit::Widget* OkButton() const { return ok_; }
    kit::Widget* CancelButton() const { return cancel_; }
    // Runs the window until the person chooses (the path) or cancels.
    std::optional<std::string> Run();

private:
    static std::intptr_t ListProc(kit::Object* object, int code);
    std::intptr_t ListNotified(int code);
    static std::intptr_t FilterProc(kit::Object* object, int code);

    std::string Glob() const;
    void Fill();
    bool Enter(const std::string& folder);
    void Say(const std::string& text) { TAREA_SetLabel(message_, text); }
    const kit::dialogs::FolderEntry* SelectedEntry() const;
    // Home, End, Page Up and Page Down in the list: select that row.
    void Jump(int key);
    // Characters typed in the list select the first row that begins with
    // them (letters without case); a pause of a second starts anew.
    void TypeAhead(char ch);
    // A selected file's name (any selected row's in the folder dialog) goes
    // to the name field.
    void NameFromSelection();
    // The chosen path when the typed or selected name will do; none (with
    // a line in the dialog, or a new folder shown) when the run goes on.
    std::optional<std::string> Accept(const std::string& typed);

    bool folderMode_;
    int mode_;
    std::vector<FILEW_Filter> filters_;
    std::string folder_;
    // Each row's client data points at its element here, so the vector must not grow or be
    // replaced without setting the rows again, as Fill does.
    std::vector<kit::dialogs::FolderEntry> entries_;
    kit::Window* window_ = nullptr;
    kit::Widget* folderField_ = nullptr;
    kit::Widget* list_ = nullptr;
    kit::Widget* name_ = nullptr;
    kit::Widget* filter_ = nullptr;
    kit::Widget* message_ = nullptr;
    kit::Widget* ok_ = nullptr;
    kit::Widget* cancel_ = nullptr;
    std::string typed_;
    std::int64_t typedAt_ = 0;
};

FileDialog::FileDialog(bool folderMode, int mode, const std::string& prompt, const std::string& initial,
                       const FILEW_SearchPattern* pattern)
    : folderMode_(folderMode), mode_(mode) {
    if (pattern) filters_ = pattern->filters;
    const kit::Point screen = DSPLY_QueryExt();
    d::DialogBuilder builder(folderMode ? "FolderDialog" : "FileDialog", prompt,
                             R((screen.x - kWidth) / 2, (screen.y - kHeight) / 2, kWidth, kHeight),
                             {kOk, kCancel, false, {}});
    window_ = builder.window;
    builder.Area("Prompt*TArea", prompt, R(16, 12, kWidth - 32, 18));
    builder.Area("FolderLabel*TArea", "Folder:", R(16, 43, 56, 18));
    folderField_ = builder.Field("Folder*TField", "", R(76, 40, kWidth - 76 - 72, 22));
    builder.Button("Up*TButton", "Up", kUp, R(kWidth - 64, 40, 48, 22));
    auto list = kit::MakeWidget("listbox");
    list->resName = "Files*LBox";
    // The list's own scroll bar takes the room at its right.
    const int listWidth = kWidth - 32 - kit::kScrollBarWidth;
    list->box = list->resBox = R(16, 72, kWidth - 32, 236);
    list_ = window_->Add(std::move(list));
    LBOX_GoColRow(list_, 1, 1);
    LBOX_SetCurColWidth(list_, listWidth - 2);
    builder.Area("NameLabel*TArea", "Name:", R(16, 323, 56, 18));
    name_ = builder.Field("Name*TField", "", R(76, 320, kWidth - 92, 22));
    if (!folderMode) {
        builder.Area("FilterLabel*TArea", "Type:", R(16, 353, 56, 18));
        auto combo = kit::MakeWidget("combo");
        combo->resName = "Filter*CBox";
        combo->style = 0;
        combo->box = combo->resBox = R(76, 350, kWidth - 92, 22);
        filter_ = window_->Add(std::move(combo));
        // With no filters from the caller, one that shows every file is added, so that index 0,
        // chosen below, exists. The record keeps only the caller's filters.
        if (filters_.empty()) filters_.push_back({"All Files (*.*)", "*.*", ""});
        for (std::size_t i = 0; i < filters_.size(); ++i) {
            // Entries are added in the order of filters_, since Glob uses the chosen index to look
            // up the filter.
            CBOX_GoIndex(filter_, CBOX_GetMaxElts(filter_));
            CBOX_CurAddElt(filter_);
            CBOX_CurSetLabel(filter_, filters_[i].description);
            CBOX_CurSetClientData(filter_, static_cast<std::intptr_t>(i));
        }
        CBOX_GoIndex(filter_, 0);
        CBOX_CurSelect(filter_);
    }
    message_ = builder.Area("Message*TArea", "", R(16, 380, kWidth - 32, 18));
    cancel_ = builder.Button("Cancel*TButton", "Cancel", kCancel, R(kWidth - 176, kHeight - 40, 72, 24));
    ok_ = builder.Button("Ok*TButton", folderMode ? "Choose" : (mode == FILEW_Save ? "Save" : "Open"), kOk,
                         R(kWidth - 88, kHeight - 40, 72, 24));
    d::SetTabOrder(window_, filter_ ? std::vector<kit::Widget*>{folderField_, list_, name_, filter_}
                                    : std::vector<kit::Widget*>{folderField_, list_, name_});

    // A proposed name may come with its folder.
    std::string start = CurrentDir();
    std::string proposed = initial;
    // "/home/a/x.lwb" gives the folder "/home/a/" and the name "x.lwb". The slash stays with the
    // folder, so that "/x.lwb" gives "/" and not an empty folder.
    if (const auto slash = initial.rfind('/'); slash != std::string::npos) {
        start = kit::dialogs::ResolveTypedPath(start, initial.substr(0, slash + 1));
        proposed = initial.substr(slash + 1);
    }
    // The first filter that shows the proposed name is chosen.
    if (filter_ && !proposed.empty()) {
        // This must come before Fill, which lists by the chosen filter; when no glob matches, the
        // first filter stays.
        for (std::size_t i = 0; i < filters_.size(); ++i) {
            if (!kit::dialogs::MatchesGlob(proposed, filters_[i].glob)) continue;
            CBOX_GoIndex(filter_, static_cast<int>(i));
            CBOX_CurSelect(filter_);
            break;
        }
    }
    folder_ = kit::dialogs::NearestExistingFolder(start);
    TED_SetStr(folderField_, folder_);
    TED_SetStr(name_, proposed);
    Fill();
    // A proposed name that is listed is selected and shown.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].name != proposed) continue;
        LBOX_GoColRow(list_, 1, static_cast<int>(i) + 1);
        LBOX_CurSelectRow(list_);
        LBOX_CurShow(list_);
    }
    // The person types the name at once; a proposed name is replaced by it.
    WGT_StealFocus(name_);
    TED_SelectAll(name_);
    // The procedures are set last, so nothing done while building the dialog reaches them, and
    // each client pointer comes before its procedure, which goes through it.
    WGT_SetClientData(list_, this);
    WGT_SetNfyProc(list_, &FileDialog::ListProc);
    if (filter_) {
        WGT_SetClientData(filter_, this);
        WGT_SetNfyProc(filter_, &FileDialog::FilterProc);
    }
}

std::string FileDialog::Glob() const {
    if (!filter_) return {};
    const int chosen = CBOX_ChosenGetIndex(filter_);
    return chosen >= 0 && chosen < static_cast<int>(filters_.size()) ? filters_[static_cast<std::size_t>(chosen)].glob
                                                                      : std::string();
}

void FileDialog::Fill() {
    const auto listed = kit::dialogs::ListFolder(folder_, Glob(), folderMode_);
    entries_ = listed ? *listed : std::vector<kit::dialogs::FolderEntry>{};
    // The rows still point at the old entries until they are reset and set again here, so nothing
    // may read them in between. Rows count from 1, entries_ from 0.
    LBOX_Reset(list_);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        LBOX_GoColRow(list_, 1, static_cast<int>(i) + 1);
        LBOX_CurSetClientData(list_, &entries_[i]);
    }
    LBOX_GoColRow(list_, 1, 1);
    LBOX_CurShow(list_);
    WGT_Inval(list_, nullptr);
    // A successful listing clears the older message, so a message meant to stay must be set after
    // Fill.
    Say(listed ? "" : "The folder \"" + folder_ + "\" cannot be read.");
}

// A folder that is missing or cannot be examined leaves folder_ and the listing as they were; the
// false tells Run not to move the focus on to the name.
bool FileDialog::Enter(const std::string& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        Say("There is no folder \"" + folder + "\".");
        return false;
    }
    folder_ = folder;
    TED_SetStr(folderField_, folder_);
    Fill();
    return true;
}

// Searches from the top and returns the first selected row's entry, or null. The search moves the
// list's current cell, so code that needs that cell must set it again, and the pointer is no
// longer valid after the next Fill.
const kit::dialogs::FolderEntry* FileDialog::SelectedEntry() const {
    for (int row = 1; row <= LBOX_GetUsedRows(list_); ++row) {
        LBOX_GoColRow(list_, 1, row);
        if (LBOX_IsCurSelected(list_)) return static_cast<const kit::dialogs::FolderEntry*>(LBOX_CurGetClientData(list_));
    }
    return nullptr;
}

// Static because a notify procedure is called without a dialog object; the widget's client pointer
// leads back to the dialog.
std::intptr_t FileDialog::ListProc(kit::Object* object, int code) {
    return static_cast<FileDialog*>(object->client)->ListNotified(code);
}

std::intptr_t FileDialog::ListNotified(int code) {
    switch (code) {
        case kit::kNfyListDrawCell: {
            const auto* entry = static_cast<const kit::dialogs::FolderEntry*>(LBOX_CurGetClientData(list_));
            if (entry) LBOX_DefCellDrawStr(list_, entry->folder ? entry->name + "/" : entry->name);
            return 1;
        }
        case kit::kNfyListClick: {
            // The default comes first because it makes the selection that the next lines read.
            list_->DefaultNotify(code);
            NameFromSelection();
            if (SelectedEntry() && EVENT_MouseUserIsClickDouble()) WIN_ModalReturn(window_, kActivateRow);
            return 1;
        }
        case kit::kNfyNavKey: {
            const int key = EVENT_KbUserGetCode();
            if (key == kit::kKeyReturn || key == kit::kKeyEnter) {
                WGT_KeyHandled(list_);
                // Without a selected row, Return counts as the OK button, so a typed name is still
                // used.
                WIN_ModalReturn(window_, SelectedEntry() ? kActivateRow : kOk);
                return 1;
            }
            if (key == kit::kKeyHome || key == kit::kKeyEnd || key == kit::kKeyPageUp || key == kit::kKeyPageDown) {
                Jump(key);
                WGT_KeyHandled(list_);
                return 1;
            }
            const std::intptr_t done = list_->DefaultNotify(code);
            if (key == kit::kKeyUp || key == kit::kKeyDown) NameFromSelection();
            return done;
        }
        case kit::kNfyKey: {
            const int ch = EVENT_KbUserGetAsciiChar();
            if (EVENT_KbUserGetCode() != kit::kKeyChar || ch < ' ' || (EVENT_KbUserGetMods() & kit::kModControl))
                return list_->DefaultNotify(code);
            TypeAhead(static_cast<char>(ch));
            WGT_KeyHandled(list_);
            return 1;
        }
        default:
            return list_->DefaultNotify(code);
    }
}

void FileDialog::TypeAhead(char ch) {
    const std::int64_t now = TIME_GetCurMillisecs();
    // Characters gather: "r" and then "e" within a second look for "re", from the first row again.
    // One that matches nothing stays in typed_ too and leaves the selection alone, so later ones
    // find nothing until a pause clears it.
    if (now - typedAt_ > kTypeAheadMs) typed_.clear();
    typedAt_ = now;
    typed_ += ch;
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const std::string& name = entries_[i].name;
        if (name.size() < typed_.size() ||
            !std::equal(typed_.begin(), typed_.end(), name.begin(), [&](char a, char b) { return fold(a) == fold(b); }))
            continue;
        LBOX_AllUnselect(list_);
        LBOX_GoColRow(list_, 1, static_cast<int>(i) + 1);
        LBOX_CurSelectRow(list_);
        LBOX_CurShow(list_);
        WGT_Inval(list_, nullptr);
        NameFromSelection();
        return;
    }
}

void FileDialog::Jump(int key) {
    const int rows = LBOX_GetUsedRows(list_);
    if (rows == 0) return;
    int firstCol = 0, firstRow = 0, cols = 0, shown = 0;
    LBOX_QueryViewRange(list_, firstCol, firstRow, cols, shown);
    // One row of the old view stays in sight: with 12 rows shown a page is 11, so Page Down from
    // row 5 of 20 goes to 16, and the next one stops at 20.
    const int page = std::max(1, shown - 1);
    int row = 1;
    for (int r = 1; r <= rows; ++r) {
        LBOX_GoColRow(list_, 1, r);
        if (LBOX_IsCurSelected(list_)) row = r;
    }
    switch (key) {
        case kit::kKeyHome: row = 1; break;
        case kit::kKeyEnd: row = rows; break;
        case kit::kKeyPageUp: row = std::max(1, row - page); break;
        default: row = std::min(rows, row + page); break;
    }
    LBOX_AllUnselect(list_);
    LBOX_GoColRow(list_, 1, row);
    LBOX_CurSelectRow(list_);
    LBOX_CurShow(list_);
    WGT_Inval(list_, nullptr);
    NameFromSelection();
}

void FileDialog::NameFromSelection() {
    const auto* entry = SelectedEntry();
    // A folder row in the file dialog leaves the field alone, so a name typed for saving survives
    // a walk through folders by double clicks.
    if (entry && (folderMode_ || !entry->folder)) TED_SetStr(name_, entry->name);
}

std::intptr_t FileDialog::FilterProc(kit::Object* object, int code) {
    // The default runs first, so that the combo has dealt with the new choice before the run ends
    // and Fill asks Glob for it.
    const std::intptr_t done = object->DefaultNotify(code);
    if (code == kit::kNfyComboChosen) WIN_ModalReturn(static_cast<FileDialog*>(object->client)->window_, kFilterChosen);
    return done;
}

std::optional<std::string> FileDialog::Accept(const std::string& typed) {
    if (typed.empty()) {
        if (folderMode_) return folder_;
        Say(mode_ == FILEW_Save ? "Type a name for the file." : "Choose a file or type its name.");
        return std::nullopt;
    }
    if (const std::string why = kit::dialogs::CheckTypedName(typed); !why.empty()) {
        Say(why);
        return std::nullopt;
    }
    std::string path = kit::dialogs::ResolveTypedPath(folder_, typed);
    std::error_code ec;
    fs::file_status status = fs::status(path, ec);
    // A new name typed without an extension takes the chosen filter's.
    if (mode_ == FILEW_Save && !folderMode_ && !fs::is_directory(status) && fs::path(path).extension().empty()) {
        // With the glob "*.lwb", "song" becomes "song.lwb". The status is read again so that the
        // folder and replace checks below look at the path that is returned. The name of an
        // existing folder gets no extension, so that it can be entered.
        if (const std::string extension = kit::dialogs::GlobExtension(Glob()); !extension.empty()) {
            path += extension;
            status = fs::status(path, ec);
        }
    }
    if (fs::is_directory(status)) {
        if (folderMode_) return path;
        // `typed` may be a name held in entries_, which Enter replaces, so it must not be read
        // after this call.
        Enter(path);
        TED_SetStr(name_, "");
        return std::nullopt;
    }
    if (folderMode_) {
        Say("There is no folder \"" + typed + "\".");
        return std::nullopt;
    }
    const bool exists = fs::exists(status);
    if (mode_ != FILEW_Save) {
        if (!exists) {
            Say("There is no file \"" + typed + "\".");
            return std::nullopt;
        }
        return path;
    }
    const std::string parent = fs::path(path).parent_path().string();
    // The file may be new, but the folder that is to hold it must exist.
    if (!fs::is_directory(parent, ec)) {
        Say("There is no folder \"" + parent + "\".");
        return std::nullopt;
    }
    if (exists) {
        const std::string name = fs::path(path).filename().string();
        // 4 is the OK button of the stock warning; another answer goes back to the dialog with the
        // name still in its field.
        if (ALRTW_Process(ALRTW_DefWarningAlrtW, "\"" + name + "\" already exists.\nDo you want to replace it?") != 4)
            return std::nullopt;
    }
    return path;
}

std::optional<std::string> FileDialog::Run() {
    for (;;) {
        switch (d::Run(window_)) {
            case kOk:
                // While the path field has the focus, OK goes to the folder typed there and does
                // not end the dialog; the focus moves to the name only when that worked.
                if (WGT_HasFocus(folderField_, 0)) {
                    const std::string typed = TED_GetStr(folderField_);
                    if (const std::string why = kit::dialogs::CheckTypedName(typed); !why.empty()) {
                        Say(why);
                    } else if (Enter(kit::dialogs::ResolveTypedPath(folder_, typed))) {
                        WGT_GainFocus(name_);
                    }
                    break;
                }
                // A selected folder is opened only while the name is empty; a typed name takes
                // precedence.
                if (const auto* entry = SelectedEntry();
                    entry && entry->folder && !folderMode_ && TED_GetStr(name_).empty()) {
                    Enter(kit::dialogs::ResolveTypedPath(folder_, entry->name));
                    break;
                }
                if (auto chosen = Accept(TED_GetStr(name_))) return chosen;
                break;
            case kActivateRow:
                if (const auto* entry = SelectedEntry()) {
                    if (entry->folder) {
                        Enter(kit::dialogs::ResolveTypedPath(folder_, entry->name));
                        // Selecting the row had put this folder's name in the field; left there,
                        // OK after entering /x/a would look for /x/a/a.
                        if (folderMode_) TED_SetStr(name_, "");
                    } else if (auto chosen = Accept(entry->name)) {
                        return chosen;
                    }
                }
                break;
            case kUp:
                // The parent of "/" is "/" itself, so Up at the root just lists it again.
                Enter(fs::path(folder_).parent_path().string());
                break;
            case kFilterChosen:
                Fill();
                break;
            default:
                return std::nullopt;
        }
    }
}

std::optional<std::string> RunFileDialog(bool folder, const std::string& prompt, const std::string& initial,
                                         const FILEW_SearchPattern* pattern, int mode) {
    auto& records = d::DS().files;
    // The record is added before the dialog opens, so a cancelled one is kept too; it is found by
    // index, since the vector may move when it grows.
    const std::size_t recordIndex = records.size();
    kit::dialogs::FileRecord record;
    record.folder = folder;
    record.mode = mode;
    record.prompt = prompt;
    record.initialName = initial;
    if (pattern) record.filters = pattern->filters;
    records.push_back(record);

    std::optional<std::string> chosen;
    {
        // The inner block destroys the dialog, and so closes its window, before the result is
        // stored; the returns inside it do the same.
        FileDialog dialog(folder, mode, prompt, initial, pattern);
        WIN_Show(dialog.Window());  // a script's snapshots and lines find it open
        // A queued answer (or the script's) is the dialog's answer as it is
        // given; a script may instead work the dialog as a person would.
        std::optional<kit::dialogs::FileAnswer> answer = d::TakeFileAnswer(prompt);
        bool operated = false;
        if (!answer && d::AskScript(kit::Need::File, std::string(folder ? "the folder dialog \"" : "the file dialog \"") +
                                                         prompt + "\"")) {
            answer = d::TakeFileAnswer(prompt);
            operated = !answer;
        }
        if (answer) {
            records[recordIndex].answered = true;
            if (!answer->path || answer->path->empty()) return std::nullopt;
            // A queued path skips Accept: no extension is added, nothing is checked on the disk
            // and no replace question is asked. A relative one starts at the current folder, even
            // when the proposed name opened the dialog elsewhere.
            chosen = kit::dialogs::ResolveTypedPath(CurrentDir(), *answer->path);
        } else if (d::Headless() && !operated) {
            // `answered` stays false here, which tells this end from a cancel.
            return std::nullopt;  // nobody answers
        } else {
            chosen = dialog.Run();
            records[recordIndex].answered = true;
        }
    }
    if (!chosen) return std::nullopt;
    records[recordIndex].answer = *chosen;
    // Choosing the file /x/a.lwb makes /x the next start, and so does choosing the folder /x; a
    // cancel returns earlier and leaves the old one.
    d::DS().currentDir = folder ? *chosen : fs::path(*chosen).parent_path().string();
    return chosen;
}

}  // namespace

void FILEW_ResetSearchPattern(FILEW_SearchPattern* pattern) {
    if (pattern) pattern->filters.clear();
}

void FILEW_SearchPatternAddFilter(FILEW_SearchPattern* pattern, const std::string& description,
                                  const std::string& glob, const std::string& kind) {
    if (pattern) pattern->filters.push_back({description, glob, kind});
}

std::optional<std::string> FILEW_GetFileName(const std::string& prompt, const std::string& initialName,
                                             const FILEW_SearchPattern* pattern, int mode) {
    return RunFileDialog(false, prompt, initialName, pattern, mode);
}

std::optional<std::string> FILEW_GetDirectoryName(const std::string& prompt, int) {
    // With no pattern and an empty proposal, the dialog starts from the current folder. The
    // caller's second argument is ignored.
    return RunFileDialog(true, prompt, {}, nullptr, FILEW_Open);
}

// Stored as given: an empty string makes CurrentDir look up the working folder again, and for a
// folder that is gone a dialog opens at its nearest existing ancestor.
void FILEW_SetCurrentDir(const std::string& folder) { d::DS().currentDir = folder; }

std::string FILEW_GetCurrentDir() { return CurrentDir(); }
