/*
 * Shows the modal dialog in which the user marks export items and their parameters and ticks the
 * project file options, working on the caller's ExportSettings. RunExportDialog opens the resource
 * library, builds the dialog and runs it until a handler ends the modal loop with 1 for confirmed
 * or 0 for cancelled. The static handlers get back to the dialog through the window's client data,
 * pass clicks on to marking_, and then refresh the pictures in tree and list. The parameter list
 * stores no text: its cells are painted from the item that current_ points at, so current_ and the
 * rows have to agree. The check boxes are copied into the settings after a confirmation only.
 */
#include "plugins/polyport/ShapefileExportDialog.h"
#include "plugins/polyport/OpenWithDesktop.h"

#include "kit/core/env.h"
#include "kit/core/err.h"
#include "kit/core/keys.h"
#include "kit/draw/DrawResource.h"
#include "kit/draw/DrawResources.h"
#include "kit/draw/draw.h"
#include "kit/events/event.h"
#include "kit/platform/folders.h"
#include "kit/res/res.h"
#include "kit/widgets/lbox.h"
#include "kit/widgets/olbox.h"
#include "kit/widgets/tbut.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "kit/backend/dsply.h"

#include <dlfcn.h>

#include <algorithm>
#include <cassert>
#include <filesystem>
#include <memory>
#include <optional>

namespace {

// The widths of the parameter list's columns: the mark, "Name" and "Type".
constexpr int kMarkWidth = 18;
constexpr int kNameWidth = 100;
constexpr int kTypeWidth = 50;
// The pictures' size.
constexpr int kPictureHeight = 13;

// The position in this array is also the index in pictures_ and in the picture list given to the
// tree, so the order must agree with the index that PictureOf returns for a state.
constexpr const char* kPictureNames[3] = {"iExportUnmarked", "iExportPartly", "iExportMarked"};

// The folder of the file this code was loaded from (the plug-in's).
std::string ModuleFolder() {
    // dladdr maps the address of this very function to the shared object that contains it, which
    // works wherever the plug-in is installed. It returns 0 on failure. An empty result means the
    // folder is unknown, and OpenExportDialogResources then falls back to the bare file name.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ModuleFolder), &info) == 0 || info.dli_fname == nullptr) return {};
    std::error_code ec;
    const std::filesystem::path file = std::filesystem::weakly_canonical(info.dli_fname, ec);
    return ec ? std::string() : file.parent_path().string();
}

// A missing box reads as not ticked.
bool Selected(kit::Widget* box) { return box != nullptr && TBUT_IsSelected(box) != 0; }

// The host's main window: the open window whose native window the host
// names; headless there is none to name, and the window in front is the
// host's (the export runs from its menu).
kit::Window* HostWindow(APIEHostContext* ctx) {
    if (void* native = VlmGetMainWindow(ctx)) {
        for (int i = 0; i < WIN_GetNumOpen(); ++i) {
            kit::Window* window = WIN_GetNthOpen(i);
            if (MSW_WgtGetWWindow(window) == native) return window;
        }
    }
    // Also reached when the host names a native window that belongs to none of the open windows.
    return WIN_GetActiveWin();
}

}  // namespace

// Does nothing when the library is open already, so each run of the dialog may call it. A given
// folder is binding: if the file is not there, the path still points into it. Without one, the
// plug-in's own folder is tried, and if the file is not there either, the bare name is left to
// OpenLibrary.
void OpenExportDialogResources(const std::string& folder) {
    if (kit::res::IsLibraryOpen(ShapefileExportDialog::kLibrary)) return;
    std::string file = ShapefileExportDialog::kResourceFile;
    const std::string from = folder.empty() ? ModuleFolder() : folder;
    std::error_code ec;
    if (!from.empty() && std::filesystem::is_regular_file(std::filesystem::path(from) / file, ec)) {
        file = (std::filesystem::path(from) / file).string();
    } else if (!folder.empty()) {
        file = (std::filesystem::path(folder) / file).string();  // reported as missing there
    }
    kit::res::OpenLibrary(ShapefileExportDialog::kLibrary, file);
}

// Tries three places in order: the environment setting, the first folder of the resource search
// path that has a VelmoHelp folder in it, and the program's folder. A setting that is defined but
// empty counts as not set. The setting is taken as it is, without a look whether the help is
// there.
std::string HelpHomeFolder() {
    if (std::optional<std::string> home = ENV_DefTranslate("VELMO_HOME_FOLDER"); home && !home->empty()) {
        return *home;
    }
    std::error_code ec;
    for (const std::string& folder : kit::res::SearchPath()) {
        if (std::filesystem::is_directory(std::filesystem::path(folder) / "VelmoHelp", ec)) return folder;
    }
    return kit::ProgramFolder();
}

std::string ExportHelpPath() {
    std::string home = HelpHomeFolder();
    // The separator is added only where it is missing, so "/opt/velmo" and "/opt/velmo/" give the
    // same page. An empty home stays empty and yields a relative path rather than one from the
    // root.
    if (!home.empty() && home.back() != '/') home += '/';
    return home + "VelmoHelp/VelmoHelp/polyport_frames.html";
}

void ShowExportHelp(APIEHostContext* ctx) {
    const std::string page = ExportHelpPath();
    OpenOrTell(ctx, page, "The help page \"" + page + "\" could not be opened.");
}

ShapefileExportDialog::ShapefileExportDialog(APIEHostContext* ctx, ExportSettings& settings)
    : ctx_(ctx), settings_(settings), marking_(settings.items) {
    // The pictures first: one that cannot be read fails before the window
    // is built.
    for (std::size_t i = 0; i < pictures_.size(); ++i) pictures_[i] = ICON_Load(kModule, kPictureNames[i]);
    window_ = WIN_Load(kModule, kResourceName);
    // Without its window the dialog stays unbuilt: Run returns false, and RunExportDialog tells
    // the user before it gets that far.
    if (window_ == nullptr) return;
    tree_ = Child("Layers*OLBox");
    list_ = Child("Params*ListBox");
    assert(tree_ != nullptr && list_ != nullptr);
    // Of() finds the dialog through this pointer, so it is set before any handler is installed.
    WGT_SetClientData(window_, this);
    OLBOX_SetPictures(tree_, std::vector<kit::Icon*>(pictures_.begin(), pictures_.end()));

    // The check boxes from the settings; each "Run" box only with its file.
    TBUT_SetSelected(Child("CreateApr*TButton"), settings_.createApr ? 1 : 0);
    TBUT_SetSelected(Child("RunArcView*TButton"), settings_.runArcView ? 1 : 0);
    TBUT_SetSelected(Child("CreateAep*TButton"), settings_.createAep ? 1 : 0);
    TBUT_SetSelected(Child("RunArcExplorer*TButton"), settings_.runArcExplorer ? 1 : 0);
    // A "Run" box is greyed while its file is not to be created, but it keeps its tick. TakeFlags
    // therefore checks both boxes.
    WGT_SetEnabled(Child("RunArcView*TButton"), settings_.createApr);
    WGT_SetEnabled(Child("RunArcExplorer*TButton"), settings_.createAep);

    // The parameter list: several rows may be highlighted.
    LBOX_SetSelFlags(list_, kit::kSelMultiple);
    // The width call acts on the list's current column, so the loop moves there first.
    const std::pair<int, int> widths[] = {{kMarkColumn, kMarkWidth}, {kNameColumn, kNameWidth}, {kTypeColumn, kTypeWidth}};
    for (const auto& [column, width] : widths) {
        LBOX_GoColRow(list_, column, 1);
        LBOX_SetCurColWidth(list_, width);
    }

    // The two "Run" boxes need no handler, since nothing depends on them until TakeFlags reads
    // them.
    for (const char* name : {"Ok*TButton", "Cancel*TButton", "Help*TButton", "CreateApr*TButton",
                             "CreateAep*TButton"}) {
        WIN_SetWgtNfyHandler(Child(name), kit::kNfyButtonActivate, &OnButton);
    }
    WIN_SetWgtNfyHandler(window_, kit::kNfyClose, &OnClose);
    WIN_SetWgtNfyHandler(window_, kit::kNfyKey, &OnKey);
    WIN_SetWgtNfyHandler(tree_, kit::kNfyOutlineSelect, &OnTreeSelect);
    WIN_SetWgtNfyHandler(tree_, kit::kNfyOutlinePicture, &OnTreePicture);
    WIN_SetWgtNfyHandler(list_, kit::kNfyListDrawCell, &OnListDraw);
    WIN_SetWgtNfyHandler(list_, kit::kNfyListClick, &OnListClick);

    BuildTree();
    // The host's main window is the dialog's parent; the dialog opens in its
    // middle (in the screen's without one), kept on the screen.
    const kit::Rect frame = WIN_QueryAbsFrame(window_);
    const kit::Point screen = DSPLY_QueryExt();
    // Starts as the whole screen, the area to centre in when no parent is found.
    kit::Rect over{0, 0, screen.x, screen.y};
    // HostWindow may fall back to the active window, which could be this dialog itself, and a
    // window must not become its own child.
    if (kit::Window* parent = HostWindow(ctx_); parent != nullptr && parent != window_) {
        WIN_AddChildWin(parent, window_, 1);
        over = WIN_QueryAbsFrame(parent);
    }
    // With a parent at x 100 and 800 wide, a dialog 400 wide goes to 100 + 200 = 300. The inner
    // max keeps the upper bound from falling below 0 when the dialog is larger than the screen,
    // since std::clamp needs ordered bounds; the dialog then starts at 0.
    const int x = std::clamp(over.x + (over.w - frame.w) / 2, 0, std::max(0, screen.x - frame.w));
    const int y = std::clamp(over.y + (over.h - frame.h) / 2, 0, std::max(0, screen.y - frame.h));
    WIN_ConfigureAbsFrame(window_, x, y, frame.w, frame.h);
}

// The client data is cleared first, so that a notification sent while the window goes down finds
// no dialog in Of() instead of one half destroyed. The pictures are released last because the tree
// was given the same pointers.
ShapefileExportDialog::~ShapefileExportDialog() {
    if (window_ != nullptr) {
        WGT_SetClientData(window_, nullptr);
        WIN_SelfTerminate(window_);
    }
    for (kit::Icon* picture : pictures_) {
        if (picture != nullptr) kit::Unref(picture);
    }
}

kit::Widget* ShapefileExportDialog::Child(const std::string& name) const {
    return window_ != nullptr ? PANEL_FindChild(window_, name) : nullptr;
}

// Gives null for an object that is no widget, a widget without a window, or a window whose client
// data is cleared, so handlers must test the result before using it.
ShapefileExportDialog* ShapefileExportDialog::Of(kit::Object* object) {
    auto* widget = dynamic_cast<kit::Widget*>(object);
    kit::Window* window = widget != nullptr ? WGT_GetWindow(widget) : nullptr;
    return window != nullptr ? static_cast<ShapefileExportDialog*>(WGT_GetClientData(window)) : nullptr;
}

// Fills nodes_ in step with settings_.items, so nodes_[i] is the node of item i, while each node's
// data leads back to its item index, or to kRoot for the project. The items group A, a1, a2, group
// B, b1 become A with a1 and a2, and B with b1, both under the root. Items before the first group
// hang directly from the root.
void ShapefileExportDialog::BuildTree() {
    // The root is the project; a group's node holds the items after it, up
    // to the next group.
    rootNode_ = OLBOX_AddNode(tree_, -1, settings_.projectName, PictureOf(marking_.Shown(ExportMarking::kRoot)),
                              ExportMarking::kRoot);
    int parent = rootNode_;
    nodes_.assign(settings_.items.size(), -1);
    for (std::size_t i = 0; i < settings_.items.size(); ++i) {
        const LayerExportItem& item = settings_.items[i];
        const int index = static_cast<int>(i);
        const int node = OLBOX_AddNode(tree_, item.IsGroup() ? rootNode_ : parent, item.label,
                                       PictureOf(marking_.Shown(index)), index);
        nodes_[i] = node;
        if (item.IsGroup()) parent = node;
    }
    OLBOX_Expand(tree_, rootNode_, true);
    for (std::size_t i = 0; i < settings_.items.size(); ++i) {
        if (settings_.items[i].IsGroup()) OLBOX_Expand(tree_, nodes_[i], true);
    }
    if (settings_.items.empty()) return;
    // A group has no parameters to show, so when the list starts with one, the item after it is
    // selected first. A lone group is selected itself and leaves the parameter list empty.
    current_ = settings_.items.front().IsGroup() && settings_.items.size() > 1 ? 1 : 0;
    ShowParameters(current_);
    OLBOX_Select(tree_, nodes_[static_cast<std::size_t>(current_)]);
}

// Creates the rows only; OnListDraw paints their contents from the item in current_. A negative
// item, as for the project node, or a group leaves the list empty.
void ShapefileExportDialog::ShowParameters(int item) {
    LBOX_Reset(list_);
    if (item >= 0 && !settings_.items[static_cast<std::size_t>(item)].IsGroup()) {
        const auto& parameters = settings_.items[static_cast<std::size_t>(item)].parameters;
        for (std::size_t i = 0; i < parameters.size(); ++i) {
            LBOX_GoColRow(list_, kMarkColumn, static_cast<int>(i) + 1);
            // Rows count from 1 and parameters from 0, so parameter 0 sits in row 1. The stored
            // value is the index plus one, which keeps the first row's data from being null.
            LBOX_CurSetClientData(list_, reinterpret_cast<void*>(static_cast<std::intptr_t>(i) + 1));
        }
    }
    LBOX_GoColRow(list_, kMarkColumn, 1);
    WGT_Inval(list_, nullptr);
}

// One click can change the state of nodes above and below the clicked one, so the pictures of all
// nodes are asked for again. The list is repainted too, as its marks come from the same
// parameters.
void ShapefileExportDialog::RefreshPictures() {
    OLBOX_SetPicture(tree_, rootNode_, PictureOf(marking_.Shown(ExportMarking::kRoot)));
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        OLBOX_SetPicture(tree_, nodes_[i], PictureOf(marking_.Shown(static_cast<int>(i))));
    }
    WGT_Inval(list_, nullptr);
}

// Returns indices into the item's parameters, so list row 3 comes back as 2. The selection test
// works on the list's current cell; the loop therefore moves the cursor along the rows and puts it
// back afterwards, because callers and the drawing rely on its position.
std::vector<int> ShapefileExportDialog::HighlightedRows() {
    std::vector<int> rows;
    const kit::Cell cursor = LBOX_CurQueryCell(list_);
    for (int row = 1; row <= LBOX_GetUsedRows(list_); ++row) {
        LBOX_GoColRow(list_, kMarkColumn, row);
        if (LBOX_IsCurSelected(list_)) rows.push_back(row - 1);
    }
    LBOX_GoCell(list_, cursor);
    return rows;
}

bool ShapefileExportDialog::Run() {
    if (window_ == nullptr) return false;
    // Blocks until a handler calls WIN_ModalReturn; the callback gives the host its idle time
    // meanwhile. On any answer but 1 the project file flags in the settings stay as they were.
    const int answer = WIN_ModalProcess(window_, [this] { VlmModalIdle(ctx_); });
    if (answer == 1) TakeFlags();
    return answer == 1;
}

void ShapefileExportDialog::TakeFlags() {
    const bool apr = Selected(Child("CreateApr*TButton"));
    const bool aep = Selected(Child("CreateAep*TButton"));
    settings_.createApr = apr;
    // A box greyed with its tick still set must not count: with "RunArcView" ticked and
    // "CreateApr" unticked the result is false.
    settings_.runArcView = apr && Selected(Child("RunArcView*TButton"));
    settings_.createAep = aep;
    settings_.runArcExplorer = aep && Selected(Child("RunArcExplorer*TButton"));
}

// Tells the buttons apart by resource name, so these strings must match those the constructor uses
// to install the handler.
void ShapefileExportDialog::ButtonClicked(kit::Widget* button) {
    const std::string& name = WGT_GetResName(button);
    if (name == "Ok*TButton") {
        WIN_ModalReturn(window_, 1);
    } else if (name == "Cancel*TButton") {
        WIN_ModalReturn(window_, 0);
    } else if (name == "Help*TButton") {
        ShowExportHelp(ctx_);
    } else if (name == "CreateApr*TButton") {
        WGT_SetEnabled(Child("RunArcView*TButton"), Selected(button));
    } else if (name == "CreateAep*TButton") {
        WGT_SetEnabled(Child("RunArcExplorer*TButton"), Selected(button));
    }
}

std::intptr_t ShapefileExportDialog::OnButton(kit::Object* object, int code) {
    // The button's default handling comes first, as ButtonClicked then reads the state of a check
    // box.
    const std::intptr_t handled = WGT_CallNfyProc(object, code);
    if (ShapefileExportDialog* dialog = Of(object)) dialog->ButtonClicked(static_cast<kit::Widget*>(object));
    return handled;
}

// Closing the window counts as Cancel. It merely ends the modal loop; the window itself goes in
// the destructor.
std::intptr_t ShapefileExportDialog::OnClose(kit::Object* object, int) {
    if (ShapefileExportDialog* dialog = Of(object)) WIN_ModalReturn(dialog->window_, 0);
    return 0;  // the dialog closes its window itself
}

std::intptr_t ShapefileExportDialog::OnKey(kit::Object* object, int code) {
    ShapefileExportDialog* dialog = Of(object);
    // A key that something else has handled already is left alone, so it does not also end the
    // dialog.
    if (dialog != nullptr && !WGT_IsKeyHandled(dialog->window_)) {
        // Return and Enter confirm, Escape cancels, as the buttons do.
        const int key = EVENT_KbUserGetCode();
        if (key == kit::kKeyReturn || key == kit::kKeyEnter || key == kit::kKeyEscape) {
            WGT_KeyHandled(dialog->window_);
            WIN_ModalReturn(dialog->window_, key == kit::kKeyEscape ? 0 : 1);
            return 0;
        }
    }
    return WGT_CallNfyProc(object, code);
}

std::intptr_t ShapefileExportDialog::OnTreeSelect(kit::Object* object, int code) {
    ShapefileExportDialog* dialog = Of(object);
    const int node = kit::CurrentNotify().index;
    if (dialog == nullptr || node < 0) return WGT_CallNfyProc(object, code);
    dialog->RefreshPictures();
    // current_ is set together with the new rows, because OnListDraw looks up the parameters
    // through it.
    dialog->current_ = static_cast<int>(OLBOX_GetData(dialog->tree_, node));
    dialog->ShowParameters(dialog->current_);
    return 1;
}

std::intptr_t ShapefileExportDialog::OnTreePicture(kit::Object* object, int code) {
    ShapefileExportDialog* dialog = Of(object);
    const int node = kit::CurrentNotify().index;
    if (dialog == nullptr || node < 0) return WGT_CallNfyProc(object, code);
    // A double click counts as one more click; the list never expands or
    // collapses a node for a click on its picture.
    const int item = static_cast<int>(OLBOX_GetData(dialog->tree_, node));
    dialog->current_ = item;
    dialog->marking_.ClickNode(item);
    dialog->RefreshPictures();
    return 1;
}

// Paints one cell per call, the one the list's cursor stands on. The result 1 tells the list that
// the cell is dealt with, also for rows beyond the item's parameters, where nothing is drawn.
std::intptr_t ShapefileExportDialog::OnListDraw(kit::Object* object, int code) {
    ShapefileExportDialog* dialog = Of(object);
    auto* list = static_cast<kit::Widget*>(object);
    if (dialog == nullptr || dialog->current_ < 0) return WGT_CallNfyProc(object, code);
    const LayerExportItem& item = dialog->settings_.items[static_cast<std::size_t>(dialog->current_)];
    const kit::Cell cell = LBOX_CurQueryCell(list);
    const int index = cell.row - 1;
    if (index < 0 || index >= static_cast<int>(item.parameters.size())) return 1;
    const ExportParameter& parameter = item.parameters[static_cast<std::size_t>(index)];
    switch (cell.col) {
        case kMarkColumn: {
            kit::Rect cellRect, clip;
            LBOX_CurQueryRects(list, cellRect, clip);
            // A single parameter is either marked or not, so the picture for a partly marked state
            // does not occur here.
            kit::Icon* picture = dialog->pictures_[static_cast<std::size_t>(
                PictureOf(parameter.selected != 0 ? SelectionState::kAll : SelectionState::kNone))];
            // DRAW_ClipEnd belongs to a successful DRAW_ClipRect, hence both sit in the same
            // branch.
            if (picture != nullptr && DRAW_ClipRect(list, clip)) {
                // Three pixels in from the left and centred vertically: in a cell 19 high the
                // picture starts (19 - 13) / 2 = 3 below the top.
                DRAW_Icon(list, picture,
                          kit::Point{static_cast<std::int16_t>(cellRect.x + 3),
                                     static_cast<std::int16_t>(cellRect.y + (cellRect.h - kPictureHeight) / 2)});
                DRAW_ClipEnd(list);
            }
            break;
        }
        case kNameColumn: LBOX_DefCellDrawStr(list, parameter.name); break;
        case kTypeColumn: LBOX_DefCellDrawStr(list, parameter.typeText); break;
        default: break;
    }
    return 1;
}

std::intptr_t ShapefileExportDialog::OnListClick(kit::Object* object, int code) {
    ShapefileExportDialog* dialog = Of(object);
    auto* list = static_cast<kit::Widget*>(object);
    const kit::Cell cell = kit::CurrentNotify().cell;
    const bool onPicture = dialog != nullptr && dialog->current_ >= 0 && cell.col == kMarkColumn &&
                           cell.row >= 1 && cell.row <= LBOX_GetUsedRows(list);
    // Clicks in the other columns or outside the used rows just get the list's own handling and
    // change no mark.
    if (!onPicture) return WGT_CallNfyProc(object, code);
    // A press on the picture of a row that was highlighted already, without
    // Shift or Control, acts on the rows highlighted before it.
    const bool plain = (EVENT_KbGetMods() & (kit::kModShift | kit::kModControl)) == 0;
    const bool wasHighlighted = LBOX_IsCurSelected(list);
    // Collected before the list's own handling below, which may change what is highlighted.
    const std::vector<int> before = plain && wasHighlighted ? dialog->HighlightedRows() : std::vector<int>{};
    LBOX_GoCell(list, cell);
    const std::intptr_t handled = WGT_CallNfyProc(object, code);
    const std::vector<int> rows = plain && wasHighlighted ? before : dialog->HighlightedRows();
    // ClickRows takes parameter indices, so the clicked row is lowered by one, as HighlightedRows
    // has done for the others.
    dialog->marking_.ClickRows(dialog->current_, cell.row - 1, rows);
    dialog->RefreshPictures();
    return handled;
}

// False means either cancelled or not shown; in the second case the user has already had a
// message. The try block covers opening the resources and building the dialog, but not the modal
// run, so a failure raised during the run passes on to the caller. The dialog and its window are
// gone when this returns.
bool ShapefileExportDialog::RunExportDialog(APIEHostContext* ctx, ExportSettings& settings) {
    std::unique_ptr<ShapefileExportDialog> dialog;
    try {
        OpenExportDialogResources();
        dialog = std::make_unique<ShapefileExportDialog>(ctx, settings);
    } catch (const kit::Failure& failure) {
        // A resource file or picture that cannot be read.
        ERR_Catched();
        ERR_Recover();
        ERR_Clear();
        VlmMessage(ctx, ("The export dialog cannot be shown: " + failure.Record().args[0]).c_str());
        return false;
    }
    if (!dialog->IsBuilt()) {
        VlmMessage(ctx, "The export dialog cannot be shown: its resource \"dExportShapesDBox\" is missing.");
        return false;
    }
    return dialog->Run();
}
