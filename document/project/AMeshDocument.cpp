/*
 * Holds a project together: it owns the scale, layer, time and tool managers and the global
 * variables, builds the main window around them, and writes and reads them as one stream. Set-up
 * makes the missing managers, builds the window, binds the layers to its drawing view, then the
 * root layer and the time field, and only then opens the window. A read fills the managers
 * beforehand, which set-up recognises by an existing layer manager; a reload with a window already
 * open binds the new managers to that window. Layers, views and global variables refer to one
 * another, so the order of taking them down matters too.
 */
#include "document/project/AMeshDocument.h"
#include "document/project/XDialogServices.h"

#include <cstdlib>
#include <cstring>
#include <span>
#include <utility>

#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"
#include "document/project/XLayersWindow.h"
#include "document/project/ADataValuesWindow.h"
#include "document/project/AShowLayersWindowCommand.h"
#include "document/layers/ALoomwrightFile.h"
#include "document/project/ALoomwrightWindow.h"
#include "document/layers/AScaleManager.h"
#include "document/layers/AProjectSettings.h"
#include "document/layers/ATimeManager.h"
#include "document/functions/AVariableFunCx.h"
#include "document/layers/AVelmoStreamHelper.h"
#include "document/project/DefaultProject.h"
#include "expression/AExpression.h"
#include "expression/XPlugInHost.h"
#include "framework/AApplication.h"
#include "framework/AIcon.h"
#include "framework/ARulerBase.h"
#include "framework/ASOverView.h"
#include "framework/AScroller.h"
#include "framework/ATextArea.h"
#include "framework/AToolManager.h"
#include "framework/Commands.h"
#include "framework/Alerts.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/ADataHandlerManager.h"
#include "framework/ACommand.h"
#include "framework/base/AErrorState.h"
#include "kit/backend/dsply.h"
#include "kit/core/err.h"
#include "kit/objects/win.h"
#include "pluginapi/PlugInInterface.h"

namespace {

constexpr std::int32_t kReadErrorMessage = 6;
constexpr std::int32_t kReadError = -999;

// The tool and command buttons of every project's tool palette.
const bool gButtonsRegistered = [] {
    const AToolButtonRecord tools[] = {
        {"ArrowButton", "Arrow*ToolButton", 1, 1},
        {"ContourCreateButton", "CreateContour*ToolButton", 0, 1},
        {"GeoContourCreateButton", "CreateGeoContour*ToolButton", 0, 1},
        {"AddVertexButton", "AddVertex*ToolButton", 0, 0},
        {"GeoAddVertexButton", "AddGeoVertex*ToolButton", 0, 0},
        {"RemoveSegmentButton", "RemoveSegment*ToolButton", 0, 0},
        {"GeoRemoveSegmentButton", "RemoveGeoSegment*ToolButton", 0, 0},
        {"ElementCreateButton", "CreateElement*ToolButton", 0, 0},
        {"QuadElementCreateButton", "CreateQuadElement*ToolButton", 0, 0},
        {"GridCreateButton", "CreateGrid*ToolButton", 0, 0},
        {"LineCreateButton", "CreateLine*AddLineIButton", 0, 1},
        {"DeleteButton", "Delete*ToolButton", 0, 0},
        {"MagicWandButton", "MagicWand*ToolButton", 0, 0},
        {"CreatePLineButton", "CreatePictLine*ToolButton", 0, 0},
        {"CreatePRectButton", "CreatePictRect*ToolButton", 0, 0},
        {"CreatePCircleButton", "CreatePictCircle*ToolButton", 0, 1},
        {"CreatePPolyButton", "CreatePictPoly*ToolButton", 0, 1},
        {"CreatePTextButton", "CreatePictText*ToolButton", 0, 1},
        {"CreatePPPButton", "CreatePictPostProc*ToolButton", 0, 1},
        {"LassoButton", "Lasso*ToolButton", 0, 0},
        {"DetachButton", "Detach*ToolButton", 0, 0},
        {"ZoomButton", "Zoom*ToolButton", 1, 0},
    };
    for (const AToolButtonRecord& record : tools) RegisterToolButton(record);
    RegisterCommandButton({"RefineButton", "Refine*CommandButton", 0});
    RegisterCommandButton({"SmoothButton", "Smooth*CommandButton", 0});
    // The value itself carries nothing: it gives the initialiser something to store, so that the
    // registration runs with the program's static initialisation.
    return true;
}();

XSaveable* MakeDocument() { return new AMeshDocument; }
// The tag is the one StreamTag answers; the two must stay equal, or a project written under one
// could not be made again under the other.
const int gFactoryRegistered = RegisterStreamFactory(&MakeDocument, AStreamTag("msdc"));

// The two tables run in parallel: entry i becomes icon number i + 1 in both sets, so they need the
// same order. The pumping icon, at index 4 in each, is number 5.
const char* const kSmallIcons[AMeshDocument::kIconCount] = {
    "iWellIcon1",     "iSinkIcon1",          "iSourceIcon1", "iObservationIcon1", "iPumpingIcon1",
    "iDisposalIcon1", "iDumpIcon1", "iContaminationIcon1", "iHeadIcon1",        "iTransientIcon1"};
const char* const kLargeIcons[AMeshDocument::kIconCount] = {
    "iWellIconLarge",     "iSinkIconLarge",          "iSourceIconLarge", "iObservationIconLarge",
    "iPumpingIconLarge",  "iDisposalIconLarge",      "iDumpIconLarge",   "iContaminationIconLarge",
    "iHeadIconLarge",     "iTransientIconLarge"};

// The extent holds width and height, not the far corner: a frame at (10, 20) sized 300 by 200
// becomes {{10, 20}, {300, 200}}. ToFrame is the exact reverse.
AShortRect ToShortRect(const AWindowFrame& frame) {
    return AShortRect{{frame.x, frame.y}, {frame.width, frame.height}};
}

AWindowFrame ToFrame(const AShortRect& rect) {
    return AWindowFrame{rect.origin.x, rect.origin.y, rect.extent.x, rect.extent.y};
}

// The helper of one write or read, given to the stream and taken back
// whatever happens.
class HelperScope {
public:
    HelperScope(AStream& stream, ADocument* document) : stream_(stream), helper_(document) {
        stream_.SetHelper(&helper_);
    }
    ~HelperScope() { stream_.SetHelper(nullptr); }
    // A copy's destructor would take the helper off the stream while the first scope still needs
    // it.
    HelperScope(const HelperScope&) = delete;
    HelperScope& operator=(const HelperScope&) = delete;
    AVelmoStreamHelper& Helper() { return helper_; }

private:
    // Only borrowed: the stream must outlive the scope, whose destructor still calls it.
    AStream& stream_;
    AVelmoStreamHelper helper_;
};

}  // namespace

AMeshDocument::AMeshDocument() : fDataHandlerManager(new ADataHandlerManager) {
    // The preferences come after the managers: the time manager reads them.
    fTimeManager = new ATimeManager(fPreferences.enableTime);
    fSecondDisplayFlag = 1;
}

AMeshDocument::~AMeshDocument() {
    // The command still to be undone goes while the layers whose objects it
    // may hold stand.
    ACommand* last = GetLastCommand();
    // The command leaves the document before it is deleted, so nothing that its destructor reaches
    // can find it as the last command any more.
    ClearLastCommand();
    kit::QuietFrame([last] { delete last; });
    // The managers and the layers go first; the root layer leaves the
    // drawing view, which closes with the windows.
    DeleteContent(false);
    delete fDataHandlerManager;
    fSmallIcons.clear();
    fLargeIconSet.clear();
    // The plug-in frees its project data only if it both sets the flag and supplies the function.
    // After RefuseDocumentType the type is null and this step is passed over.
    if (fDocumentType != nullptr && (fDocumentType->flags & kPIEDocumentHasFree) != 0 && fDocumentType->free) {
        APIEHostContext context = MakeHostContext();
        fDocumentType->free(&context, fProjectData);
    }
    // The windows close while this part of the document still stands.
    while (CountWindows() > 0) {
        AWindow* window = GetWindowAt(CountWindows() - 1);
        // The window leaves the document's list before it closes, so each pass shortens the list
        // whether or not closing touches it.
        RemoveWindow(window);
        // Cleared before Close: Update compares the sender with this pointer, so a closing notice
        // no longer matches and leaves the saved frame and flag alone.
        if (window == fLayersWindow) fLayersWindow = nullptr;
        if (window == fMainWindow) fMainWindow = nullptr;
        kit::QuietFrame([window] { window->Close(0); });
    }
    // Reached when the layers window is known through SetLayersWindow but was not in the
    // document's window list, so the loop above did not meet it.
    if (fLayersWindow != nullptr) {
        AWindow* window = fLayersWindow;
        fLayersWindow = nullptr;
        kit::QuietFrame([window] { window->Close(0); });
    }
}

// Deletes the global variables, the managers and the layer tree, and leaves their pointers null,
// so it can run on a project that is only partly built or has already been emptied. Pass true
// while the main window stays open, as its tools stay with it.
void AMeshDocument::DeleteContent(bool keepToolManager) {
    // The root layer borrows the global variables and lets them go.
    AVariableFunCx* globals = fGlobalVariables;
    // Cleared first while the local keeps the object: whoever asks this document for its global
    // variables during the steps below gets null rather than an object about to go.
    fGlobalVariables = nullptr;
    // Their parse trees refer to the layers' function contexts.
    if (globals != nullptr) globals->UnbindLayers();
    delete fScaleManager;
    fScaleManager = nullptr;
    if (fLayerManager != nullptr) {
        if (ALayer* root = fLayerManager->GetRootLayer()) {
            // The drawing view can outlast the tree, as it does in ClearContent, and would then
            // hold a subview that no longer exists.
            if (AView* parent = root->GetSuperView()) parent->RemoveSubView(root);
        }
        fLayerManager->DeleteLayerTree();
        delete fLayerManager;
        fLayerManager = nullptr;
    }
    if (!keepToolManager) {
        delete fToolManager;
        fToolManager = nullptr;
    }
    delete fTimeManager;
    fTimeManager = nullptr;
    // Last, because the layers had these variables as their function context until the tree was
    // deleted.
    delete globals;
}

// Empties the project ahead of another read while its window stays open. The scale manager, layer
// manager and global variables are null afterwards, until Read brings them or PrepareManagers
// makes them.
void AMeshDocument::ClearContent() {
    // The rulers let go of the scale manager first: the progress dialog of
    // the read lets the windows paint.  The tool manager belongs with the
    // main window's tool buttons and stays.
    BindRulers(nullptr);
    DeleteContent(true);
    // Replaced at once rather than left null, since a stream older than version 46 brings no time
    // manager of its own.
    fTimeManager = new ATimeManager(fPreferences.enableTime);
}

AStreamTag AMeshDocument::StreamTag() const { return AStreamTag("msdc"); }

AFile* AMeshDocument::NewFile(std::int32_t number) {
    // Only the low 16 bits choose the kind of file: 0x10023 and 0x23 give the same one.
    return new ALoomwrightFile(ALoomwrightFile::KindForCommand(number & 0xFFFF));
}

// Made afresh for a call into a plug-in; members not set here are zero. Callers pass the address
// of a local, so the context is good only until the call returns.
APIEHostContext AMeshDocument::MakeHostContext() {
    APIEHostContext context{};
    context.callback = XPlugInHost::CurrentHostCallback();
    context.document = this;
    return context;
}

// Drops the type before raising the silent cancel, so that the destructor does not go on to call
// the type's free function.
void AMeshDocument::RefuseDocumentType() {
    fDocumentType = nullptr;
    AErrorState::Raise(AErrorState::kSilent, AErrorState::kCancelled, 0);
}

// --- Life cycle ---

void AMeshDocument::InitDocument(AApplication* owner, AFile* file, const DocumentTypeRecord* type) {
    InitWithFile(owner, file);
    fDocumentType = type;
    if (type != nullptr) Changed(0, 0);
    fLayersWindow = nullptr;
    fLayersWindowFrame = AWindowFrame{};
    // Open by default: SetUpNewDocument finds the flag set and posts the command that shows the
    // layers window.
    fLayersWindowOpen = 1;
    LoadIcons();
}

void AMeshDocument::LoadIcons() {
    fSmallIcons.clear();
    fLargeIconSet.clear();
    // The empty entry at index 0 lets icon numbers count from 1, so GetObjectIcon can use the
    // number as the index.
    fSmallIcons.emplace_back();
    fLargeIconSet.emplace_back();
    for (int i = 0; i < kIconCount; ++i) {
        fSmallIcons.push_back(std::make_unique<AIcon>(kIconModule, kSmallIcons[i]));
        fLargeIconSet.push_back(std::make_unique<AIcon>(kIconModule, kLargeIcons[i]));
    }
}

void AMeshDocument::SetUpNewDocument(int) {
    // Taken before PrepareManagers, which makes a layer manager for a new project too; from then
    // on the test could no longer tell the two cases apart.
    const bool read = fLayerManager != nullptr;
    // The layers of a new project.
    std::string layerText;
    if (fDocumentType == nullptr || read) {
        layerText = DefaultProjectText();
    } else {
        APIEHostContext context = MakeHostContext();
        const char* text = nullptr;
        // A type without a newProject function counts as not accepting; text is then still null,
        // so the test below refuses it.
        const std::int32_t accepted =
            fDocumentType->newProject != nullptr ? fDocumentType->newProject(&context, &fProjectData, &text) : 0;
        // A plug-in that hands back no text has nothing to build the project
        // from, whatever its version.
        if ((accepted == 0 && fDocumentType->version >= 2) || text == nullptr) RefuseDocumentType();
        // Copied into a string of this method, since the layers are made from it only after the
        // window has been built, and the plug-in need not keep its buffer that long.
        layerText = text;
    }
    // Ahead of the window, because BuildMainWindow hands the scale manager to the rulers.
    PrepareManagers();
    // The main window, its layer list and time field, its tools and
    // its drawing view.
    BuildMainWindow();
    AScroller* view = GetDrawingScroller();
    // The layers.
    BindLayerManager(view);
    if (read) {
        fLayerManager->AttachLayers(this, view);
    } else {
        // The layers are made in the drawing view, bound to this document.
        fLayerManager->AddLayersFromText(layerText, nullptr);
        // The choice of the current layer loosens in steps: a search with the last flag set, the
        // same search with it clear, and finally layer 0. Should GetLayer answer null for that, no
        // layer is made current.
        std::int32_t index = fLayerManager->FindSelectableLayer(-1, 1, 1);
        if (index < 0) index = fLayerManager->FindSelectableLayer(-1, 1, 0);
        if (index < 0) index = 0;
        if (ALayer* layer = fLayerManager->GetLayer(index)) {
            layer->SetVisible(1);
            fLayerManager->SetCurrentLayer(layer);
        }
    }
    // The document type's own set-up of a new project.
    if (fDocumentType != nullptr && !read && (fDocumentType->flags & kPIEDocumentCommandOnNew) != 0) {
        APIEHostContext context = MakeHostContext();
        // A type that sets the flag but has no projectCommand is refused, just like one whose
        // command answers 0.
        if (fDocumentType->projectCommand == nullptr || fDocumentType->projectCommand(&context, fProjectData) == 0) {
            RefuseDocumentType();
        }
    }
    // Only now do the layers exist, and the root must have them below it when it hands the
    // managers down.
    BindRootAndTime();
    // Open the window and show the saved part of the drawing.
    fMainWindow->OpenWindow();
    // A project read from its file opens where it was saved.
    if (!read) MoveClearOfOtherProjects();
    fMainWindow->RunModal();
    if (view != nullptr) {
        const ALocalPoint centre{fViewCentre.x, fViewCentre.y};
        view->SetScrollArea(&centre, 1);
    }
    fScaleManager->Changed(AScaleManager::kZoomChanged, 0);
    // The window's layer choice became a dependent of the layer manager in BindLayerManager, so
    // this notice reaches it once the layers stand.
    fLayerManager->Changed(ALayerManager::kLayersChanged, 0);
    if (view != nullptr) view->TakeFocus();
    // The controls and the palettes' colours.
    BindControls();
    FillPalettes();
    // Panels that only some windows have.
    if (HasNamedWindow("LayerProps*Panel") != 0) {
        if (AOIWidget* panel = FindNamedWindow("LayerProps*Panel")) panel->Hide();
        if (AOIWidget* panel = FindNamedWindow("ObjectProps*Panel")) panel->Hide();
    }
    // The layers window opens again when it was open; its command sets
    // the flag again.
    if (fLayersWindowOpen != 0) {
        // The command is posted, not run here. While it waits, the cleared flag makes
        // GetLayersWindow answer null.
        PostCommand(new AShowLayersWindowCommand(cmd::kLayersWindow, this, false));
        fLayersWindowOpen = 0;
    }
}

// Moves the new main window diagonally until its corner is at least 24 away, in x or in y, from
// that of each other open project. With others at (100, 100) and (124, 124), a window opened at
// (100, 100) steps past both to (148, 148), if the screen has room for it there.
void AMeshDocument::MoveClearOfOtherProjects() {
    // The step by which project windows cascade: the title bar of the one
    // below stays in sight.
    constexpr int kCascadeStep = 24;
    // Starting again at the corner can lead round the same taken places, so the steps are limited;
    // after 32 the window stays at the last place tried, taken or not.
    constexpr int kMostSteps = 32;
    auto* application = dynamic_cast<AApplication*>(GetOwner());
    kit::Window* window = fMainWindow != nullptr ? fMainWindow->GetKitWindow() : nullptr;
    if (application == nullptr || window == nullptr) return;
    const kit::Rect opened = WIN_QueryAbsFrame(window);
    kit::Rect frame = opened;
    const kit::Point screen = DSPLY_QueryExt();
    const auto covers = [&](const kit::Rect& place) {
        for (ADocument* other : application->Documents()) {
            auto* project = dynamic_cast<AMeshDocument*>(other);
            // Skips this project itself, documents of another class, and projects that have no
            // main window at the moment.
            if (project == nullptr || project == this || project->fMainWindow == nullptr) continue;
            kit::Window* theirs = project->fMainWindow->GetKitWindow();
            if (theirs == nullptr) continue;
            const kit::Rect r = WIN_QueryAbsFrame(theirs);
            // Both distances must be short: a window 10 to the right and 30 further down counts as
            // clear, since 30 is not below 24.
            if (std::abs(r.x - place.x) < kCascadeStep && std::abs(r.y - place.y) < kCascadeStep) return true;
        }
        return false;
    };
    for (int step = 0; step < kMostSteps && covers(frame); ++step) {
        frame.x = static_cast<std::int16_t>(frame.x + kCascadeStep);
        frame.y = static_cast<std::int16_t>(frame.y + kCascadeStep);
        // Past the screen's edge the cascade starts again at its corner.
        if (frame.x + frame.w > screen.x || frame.y + frame.h > screen.y) frame.x = frame.y = 0;
    }
    // Untouched when the opened place was free, or when the cascade came back to it.
    if (frame.x != opened.x || frame.y != opened.y) WIN_ConfigureAbsFrame(window, frame.x, frame.y, frame.w, frame.h);
}

void AMeshDocument::BuildMainWindow() {
    fMainWindow = new ALoomwrightWindow(this, nullptr, 0, kWindowModule, kWindowName);
    AddWindow(fMainWindow);
    fMainWindow->SetTitle(GetName(), GetName());
    fMainWindow->SetFrame(fMainWindowFrame.x, fMainWindowFrame.y, fMainWindowFrame.width, fMainWindowFrame.height);
    constexpr int kEveryNotification = AOIWidget::kChildAsk | AOIWidget::kChildClick | AOIWidget::kChildDoubleClick;
    fMainWindow->SetChildHandler("Time*TField", this, &AMeshDocument::OnTimeField, kEveryNotification);
    fToolManager = new AToolManager(this);
    AScroller* view = GetDrawingScroller();
    // The overview is optional, and it needs the drawing view it is to follow; without either one
    // nothing is bound.
    if (auto* overview = dynamic_cast<ASOverView*>(FindNamedWindow("A*SOver")); overview != nullptr && view != nullptr) {
        overview->SetScroller(view);
    }
    BindRulers(fScaleManager);
}

// Gives both rulers the same scale manager, or none when it is null. Whoever deletes or replaces
// fScaleManager must call this too, or the rulers would go on using the old one.
void AMeshDocument::BindRulers(AScaleManager* manager) {
    AScroller* view = GetDrawingScroller();
    if (view == nullptr) return;
    for (ARulerBase* ruler : {view->GetHorizontalRuler(), view->GetVerticalRuler()}) {
        if (ruler != nullptr) ruler->SetScaleManager(manager);
    }
}

// Completes the set of managers for both a new project and one just read, and leaves alone what is
// already there. BuildMainWindow, BindLayerManager and BindRootAndTime rely on it having run.
void AMeshDocument::PrepareManagers() {
    if (fScaleManager != nullptr) {
        // A scale manager that is already there, as after a read, works out its values again; a
        // new one is taken as constructed.
        fScaleManager->RecomputeAndNotify();
    } else {
        fScaleManager = new AScaleManager;
    }
    // Must come before MakeGlobalVariables, which passes the layer manager to the variables'
    // constructor.
    if (fLayerManager == nullptr) fLayerManager = new ALayerManager;
    // The global variables, bound to the layers of their names.
    MakeGlobalVariables();
    // Runs for variables brought by ReadGlobals as well as for new ones, at a point where the
    // layers of a file have been read and can be found by name.
    fGlobalVariables->BindLayers();
}

void AMeshDocument::BindLayerManager(AScroller* view) {
    fLayerManager->SetDocument(this);
    fLayerManager->SetDrawingView(view);
    // BuildMainWindow makes the tool manager, so it has to run first; a reload keeps it, and the
    // new layer manager gets the same one.
    fLayerManager->SetToolManager(fToolManager);
    // The window's layer choice follows the layers (again after a revert,
    // which brings a new manager).
    if (AOIWidget* layerChoice = FindNamedWindow("A*LayersCBox")) fLayerManager->AddDependent(layerChoice);
}

void AMeshDocument::BindRootAndTime() {
    // The root passes the managers on to the whole tree.
    if (ALayer* root = fLayerManager->GetRootLayer()) {
        root->SetTimeManager(fTimeManager);
        root->SetScaleManager(fScaleManager);
        root->SetToolManager(fToolManager);
        root->SetFunctionContext(GetGlobalVariablesContext());
        root->SetInfoFields(dynamic_cast<ATextArea*>(FindNamedWindow("InfoRuler0*TArea")),
                            dynamic_cast<ATextArea*>(FindNamedWindow("InfoRuler*TArea")));
        // After the setters above: the root hands down what it holds at this moment, and a value
        // set later would not go down with this call.
        root->InheritManagers();
    }
    // The time field.
    if (AOIWidget* field = FindNamedWindow("Time*TField")) {
        kit::Widget* widget = field->GetKitWidget();
        // The function captures the bare kit widget, so the time manager may use it only while the
        // main window stands.
        fTimeManager->SetTimeField([widget](const std::string& text) { SetTextFieldText(widget, text); });
    }
    // Sets the time to the value it already has, now that the field is bound. The document becomes
    // a dependent only on the next line, so this setting does not come back through Update to the
    // application.
    fTimeManager->SetCurrentTime(fTimeManager->GetCurrentTime());
    fTimeManager->AddDependent(this);
}

// Follows a read into a project whose window is already open, such as a revert. It repeats the
// binding part of SetUpNewDocument in the same order, managers, rulers, layer manager, layers and
// then root and time, without building or opening a window. A step added to one of the two usually
// belongs in the other.
void AMeshDocument::ContentReloaded() {
    // Before set-up there is no window to bind: set-up binds everything.
    if (fMainWindow == nullptr) return;
    PrepareManagers();
    AScroller* view = GetDrawingScroller();
    BindRulers(fScaleManager);
    BindLayerManager(view);
    fLayerManager->AttachLayers(this, view);
    BindRootAndTime();
    if (view != nullptr) {
        const ALocalPoint centre{fViewCentre.x, fViewCentre.y};
        view->SetScrollArea(&centre, 1);
        view->InvalidateContent();
    }
    fScaleManager->Changed(AScaleManager::kZoomChanged, 0);
    fLayerManager->Changed(ALayerManager::kLayersChanged, 0);
}

void AMeshDocument::Changed(std::int32_t what, AChangeData data) {
    AFileBasedDocument::Changed(what, data);
    for (int i = 0; i < CountWindows(); ++i) {
        // A change of the document does not say that table cells changed, hence false. Windows of
        // other classes fail the cast and are passed over.
        if (auto* values = dynamic_cast<ADataValuesWindow*>(GetWindowAt(i))) values->FollowSource(false);
    }
}

void AMeshDocument::Update(std::int32_t what, AObject* sender, AChangeData data) {
    // The pointers are compared, so the closing of another window does not match. The frame has to
    // be taken now, while the window still exists: Write stores this copy once the window is gone.
    if (what == AWindow::kClosingChange && sender != nullptr && sender == fLayersWindow) {
        fLayersWindowFrame = fLayersWindow->GetFrame();
        fLayersWindow = nullptr;
        // Write stores the flag, so a project saved after this does not open the layers window
        // when it is read again.
        fLayersWindowOpen = 0;
        return;
    }
    if (what == ATimeManager::kTimeChanged) {
        if (AApplication* owner = GetOwner()) owner->Changed(0, 0);
        return;
    }
    (void)data;
}

// --- Windows and drawing ---

void AMeshDocument::RemoveWindow(AWindow* window) {
    // The drawing view goes with the main window, but the layer tree is the
    // layer manager's: it leaves the view first and goes with the content.
    if (window != nullptr && window == fMainWindow) {
        if (fLayerManager != nullptr) {
            if (ALayer* root = fLayerManager->GetRootLayer()) {
                if (AView* parent = root->GetSuperView()) parent->RemoveSubView(root);
            }
            // From here on Write finds no drawing view and stores fViewCentre as it stands.
            fLayerManager->SetDrawingView(nullptr);
        }
        // The buttons belong to the window and go with it, while the tool manager stays until
        // DeleteContent.
        if (fToolManager != nullptr) fToolManager->ForgetButtons();
        fMainWindow = nullptr;
    }
    ADocument::RemoveWindow(window);
}

// The flag decides, not the pointer alone: while the flag is 0 the answer is null even if a window
// is still recorded.
AWindow* AMeshDocument::GetLayersWindow() { return fLayersWindowOpen != 0 ? fLayersWindow : nullptr; }

void AMeshDocument::SetLayersWindow(AWindow* window) {
    fLayersWindow = window;
    // Pointer and flag change together here, so passing null also marks the window as closed for
    // the next save.
    fLayersWindowOpen = window != nullptr ? 1 : 0;
}

void AMeshDocument::ForwardToLayersWindow(ALayer* layer) {
    // The cast of a null pointer is null, so a closed layers window is passed over like one that
    // does not offer XLayersWindow.
    if (auto* window = dynamic_cast<XLayersWindow*>(GetLayersWindow())) window->SelectLayer(layer);
}

// Only document types of record version 3 and later hear of changed objects.
void AMeshDocument::NotifyPlugInObjects(ALayer* layer, std::int32_t count, void* const* objects,
                                        std::int32_t event) {
    const DocumentTypeRecord* record = GetDocumentType();
    if (record == nullptr || record->version <= 2 || record->objectsNotify == nullptr) return;
    APIEHostContext context{};
    context.callback = XPlugInHost::CurrentHostCallback();
    context.document = this;
    record->objectsNotify(&context, GetProjectData(), layer, count, objects, event);
}

// Grows the drawing area to hold rect and answers 0 if nothing changed. With an area of 0 to 100
// both ways, a rect within 20 to 80 leaves the union equal and returns early, while one reaching x
// 120 widens it to 0 to 120. A nonzero flag sets the print area to that union instead, skips the
// early return and answers 1.
int AMeshDocument::IncludeInDrawingArea(const ARealRect& rect, int flag) {
    if (fScaleManager == nullptr) return 0;
    const ARealRect before = fScaleManager->GetDrawingArea();
    ARealRect area = before;
    area.IncludeRect(rect);
    // A rectangle already inside the drawing area changes nothing: the
    // layers keep their screen caches and the window its picture.
    if (flag == 0 && area == before) return 0;
    int changed = 0;
    AScroller* view = GetDrawingScroller();
    if (flag == 0) {
        changed = fScaleManager->SetDrawingArea(area);
    } else {
        fScaleManager->SetPrintArea(area, view);
        changed = 1;
    }
    if (changed != 0 && view != nullptr) {
        view->SetScrollArea(nullptr, 1);
        view->InvalidateContent();
    }
    return changed;
}

bool AMeshDocument::EditColorTable(AColorRangeBlock& rows, ALayer& layer) {
    return XDialogServices::RunColorTable(rows, &layer);
}

// Numbers run from 1 to kIconCount; 0, negative and larger numbers answer null, as does every
// number before LoadIcons has run. The icon stays the document's and is gone once LoadIcons fills
// the sets anew.
AIcon* AMeshDocument::GetObjectIcon(std::int32_t number) const {
    const auto& set = fLargeIcons != 0 ? fLargeIconSet : fSmallIcons;
    if (number <= 0 || static_cast<std::size_t>(number) >= set.size()) return nullptr;
    return set[static_cast<std::size_t>(number)].get();
}

// The first layer with content settles the answer; a project without layers, or without a layer
// manager, counts as empty.
bool AMeshDocument::IsEmpty() const {
    if (fLayerManager == nullptr) return true;
    for (std::int32_t i = 0; i < fLayerManager->CountLayers(); ++i) {
        if (fLayerManager->GetLayer(i)->IsEmpty() == 0) return false;
    }
    return true;
}

ARealRect AMeshDocument::GetProjectBounds() const {
    ARealRect bounds(0.0, 0.0, 0.0, 0.0);
    if (fLayerManager == nullptr) return bounds;
    bool first = true;
    for (std::int32_t i = 0; i < fLayerManager->CountLayers(); ++i) {
        // An empty layer has no bounds to add: its zero rectangle would pull
        // the union to the origin.
        ALayer* layer = fLayerManager->GetLayer(i);
        if (layer->IsEmpty() != 0) continue;
        const ARealRect layerBounds = layer->GetBounds();
        // The first layer with content replaces the starting zero rectangle instead of joining it.
        // Content at x 500 to 600 gives just that, where a union with zero would give 0 to 600. If
        // no layer has content, the zero rectangle is the answer, so IsEmpty has to tell that case
        // apart.
        if (first) {
            bounds = layerBounds;
            first = false;
        } else {
            bounds.IncludeRect(layerBounds);
        }
    }
    return bounds;
}

// Drops the stored results of the layer tree and of the global variables, so that neither goes on
// working with old ones. Answers 0 only when there is no layer manager.
int AMeshDocument::RedrawAll() {
    if (fLayerManager == nullptr) return 0;
    if (ALayer* root = fLayerManager->GetRootLayer()) {
        root->ClearCaches();
        root->Changed(2);
    }
    if (fGlobalVariables != nullptr) fGlobalVariables->ResetCaches();
    return 1;
}

void AMeshDocument::InvalidateDrawing() {
    if (fLayerManager != nullptr) fLayerManager->InvalidateDrawing();
}

int AMeshDocument::BeginGlobalRename() { return fGlobalVariables != nullptr ? fGlobalVariables->BeginRename() : 0; }

int AMeshDocument::PrepareGlobalRename(const std::string& oldName, const std::string& newName, std::span<void* const> items) {
    if (fGlobalVariables == nullptr) return 0;
    return fGlobalVariables->PrepareRename(oldName, newName, items);
}

int AMeshDocument::ApplyGlobalRename(const std::string& oldName, const std::string& newName) {
    return fGlobalVariables != nullptr ? fGlobalVariables->ApplyRename(oldName, newName) : 0;
}

namespace {

// Every parameter expression of every layer, in the layer manager's order.
template <class Step>
void ForEachParameterExpression(ALayerManager* manager, Step step) {
    if (manager == nullptr) return;
    for (std::int32_t i = 0; i < manager->CountLayers(); ++i) {
        ALayer* layer = manager->GetLayer(i);
        for (std::int32_t j = 0; j < layer->CountParameters(ALayer::kAllParameters); ++j) {
            // A parameter may have no expression; it is passed over, so a step can take a
            // reference.
            if (AExpression* expression = layer->GetParameterExpression(ALayer::kAllParameters, j)) step(*expression);
        }
    }
}

}  // namespace

// A rename goes through begin, prepare and apply, in that order, and each step visits the layers'
// parameter expressions before the global variables. The answer of each step comes from the global
// variables alone and says nothing about the expressions.
int AMeshDocument::BeginRename() {
    ForEachParameterExpression(fLayerManager, [](AExpression& expression) { expression.BeginRename(); });
    return BeginGlobalRename();
}

int AMeshDocument::PrepareRename(const std::string& oldName, const std::string& newName, std::span<void* const> items) {
    ForEachParameterExpression(fLayerManager, [&](AExpression& expression) {
        expression.PrepareRename(oldName, newName, items);
    });
    // The same items go to the expressions and to the global variables, so both prepare for one
    // and the same rename.
    return PrepareGlobalRename(oldName, newName, items);
}

int AMeshDocument::ApplyRename(const std::string& oldName, const std::string& newName) {
    ForEachParameterExpression(fLayerManager,
                               [&](AExpression& expression) { expression.ApplyRename(oldName, newName); });
    return ApplyGlobalRename(oldName, newName);
}

int AMeshDocument::SetSetting(const std::string& keyword, const GeneralValue& value) {
    return AProjectSettings(fPreferences, GetName()).SetSetting(keyword, value);
}

int AMeshDocument::GetSetting(const std::string& keyword, GeneralValue& value) {
    return AProjectSettings(fPreferences, GetName()).GetSetting(keyword, value);
}

std::string AMeshDocument::GetDocumentTypePIEName() {
    if (fDocumentType != nullptr && fDocumentType->name != nullptr) return fDocumentType->name;
    // ReadDocumentType keeps the name of a type it could not find, so such a project still tells
    // which type it belongs to; for a project without a type the name is empty.
    return fMissingTypeName;
}

// Looked up anew at each call rather than kept, so it cannot outlive the window. The answer is
// null when no widget of that name is an AScroller, and callers test for that.
AScroller* AMeshDocument::GetDrawingScroller() { return dynamic_cast<AScroller*>(FindNamedWindow("A*Scroller")); }

AScaleManagerBase* AMeshDocument::GetScaleManager() { return fScaleManager; }

ALayerBase* AMeshDocument::GetRootLayer() {
    return fLayerManager != nullptr ? fLayerManager->GetRootLayer() : nullptr;
}

ALayerBase* AMeshDocument::GetCurrentLayer() {
    return fLayerManager != nullptr ? fLayerManager->GetCurrentLayer() : nullptr;
}

// --- Stream ---

void AMeshDocument::Write(AStream& stream) {
    // Both are declared outside the scope, so that an error is raised only after the stream has
    // given back its helper.
    std::string messages;
    int error = 0;
    {
        HelperScope scope(stream, this);
        stream.SetBinary(1);
        // The order of these writes is the file format. Read takes the same fields in the same
        // order, so a field added here also needs its place there, behind a test of the data
        // version.
        WriteObjectRef(stream, fTimeManager);
        WriteObjectRef(stream, fScaleManager);
        WriteObjectRef(stream, fLayerManager);
        AIntPoint centre = fViewCentre;
        // With a drawing view the centre now on screen is stored; without one, the centre last
        // read or set is written again.
        if (AScroller* view = fLayerManager != nullptr ? fLayerManager->GetDrawingView() : nullptr) {
            ALocalPoint point;
            view->GetViewCenter(point);
            centre = AIntPoint{point.x, point.y};
        }
        stream.WriteIntPoint(centre);
        stream.WriteBool(fColorPanelOpen != 0);
        stream.WriteBool(fAutomaticUpdate != 0);
        stream.WriteBool(fLargeIcons != 0);
        stream.WriteShortRect(ToShortRect(fMainWindow != nullptr ? fMainWindow->GetFrame() : fMainWindowFrame));
        fPreferences.Write(stream);
        WriteGlobals(stream);
        WriteDocumentType(stream);
        stream.WriteBool(fLayersWindowOpen != 0);
        // An open window may have moved since its frame was last noted; for a closed one Update
        // has already kept the frame.
        if (fLayersWindow != nullptr) fLayersWindowFrame = fLayersWindow->GetFrame();
        stream.WriteShortRect(ToShortRect(fLayersWindowFrame));
        WritePageInfo(stream);
        stream.WriteBool(GetSecondDisplayFlag() != 0);
        // Copied out here, because the helper and its messages end with the scope.
        messages = scope.Helper().GetMessages();
        error = scope.Helper().HasError();
    }
    if (error != 0) AErrorState::Raise(AErrorState::kCritical, kReadError, kReadErrorMessage, messages);
}

void AMeshDocument::Read(AStream& stream) {
    // Each test below names the version from which a field is in the stream, and an older stream
    // leaves the default set just before. Version 50, for example, has the time manager (46) and
    // the document type (47), but no update flag (53), no layers window frame (58) and no global
    // variables (59), so automatic update is on and the layers window opens.
    const std::int32_t v = stream.GetVersion().DataVersion();
    std::string messages;
    int error = 0;
    {
        HelperScope scope(stream, this);
        // The records are one read: what they bring in and no owner takes
        // goes with a refusal, and a project in which such an object is
        // left over is damaged.
        ReadAsWhole(stream, [&] {
            if (v >= 78) stream.SetBinary(1);
            if (v >= 46) {
                // Read into a local because the constructor has already made a time manager. That
                // one is deleted only if the stream really brings another, so fTimeManager does
                // not become null here.
                ATimeManager* manager = nullptr;
                ReadOwnedObjectRef(stream, manager, [](ATimeManager* half) { delete half; });
                if (manager != nullptr) {
                    delete fTimeManager;
                    fTimeManager = manager;
                }
            }
            ReadOwnedObjectRef(stream, fScaleManager);
            ReadOwnedObjectRef(stream, fLayerManager);
            if (v < 13) {
                // Streams before version 13 hold one more number here. It is read only to bring
                // the stream to the view centre that follows.
                double dropped = 0.0;
                stream.ReadDouble(dropped);
            }
            stream.ReadIntPoint(fViewCentre);
            bool flag = false;
            stream.ReadBool(flag);
            fColorPanelOpen = flag ? 1 : 0;
            fAutomaticUpdate = 1;
            if (v >= 53) {
                stream.ReadBool(flag);
                fAutomaticUpdate = flag ? 1 : 0;
            }
            fLargeIcons = 0;
            if (v >= 26) {
                stream.ReadBool(flag);
                fLargeIcons = flag ? 1 : 0;
            }
            fMainWindowFrame = AWindowFrame{};
            if (v >= 5) {
                AShortRect frame;
                stream.ReadShortRect(frame);
                fMainWindowFrame = ToFrame(frame);
            }
            if (v >= 7) fPreferences.Read(stream);
            // After the layer manager, which ReadGlobals passes to the variables it makes. For
            // older streams PrepareManagers makes the variables later.
            if (v >= 59) ReadGlobals(stream);
            if (v >= 47) ReadDocumentType(stream);
            fLayersWindowOpen = 1;
            fLayersWindowFrame = AWindowFrame{};
            if (v >= 58) {
                stream.ReadBool(flag);
                fLayersWindowOpen = flag ? 1 : 0;
                AShortRect frame;
                stream.ReadShortRect(frame);
                fLayersWindowFrame = ToFrame(frame);
            }
            if (v >= 69) ReadPageInfo(stream);
            SetSecondDisplayFlag(1);
            if (v >= 70) {
                stream.ReadBool(flag);
                SetSecondDisplayFlag(flag ? 1 : 0);
            }
            if (stream.HasUnclaimedObjects()) AStream::FailBadFormat();
        });
        messages = scope.Helper().GetMessages();
        error = scope.Helper().HasError();
    }
    if (error != 0) AErrorState::Raise(AErrorState::kCritical, kReadError, kReadErrorMessage, messages);
    // Messages without an error do not stop the read; the note about a missing plug-in from
    // ReadDocumentType reaches the user this way.
    if (!messages.empty()) InfoAlert(messages);
}

void AMeshDocument::MakeGlobalVariables() {
    // Called by both ReadGlobals and PrepareManagers: the first one to run makes the object, and
    // the other keeps it with the variables it holds. The layer manager must be in place by then.
    if (fGlobalVariables == nullptr) fGlobalVariables = new AVariableFunCx(kGlobalsName, fLayerManager);
}

AFunctionContext* AMeshDocument::GetGlobalVariablesContext() { return fGlobalVariables; }

void AMeshDocument::WriteGlobals(AStream& stream) {
    if (fGlobalVariables == nullptr) {
        // Something has to be written even without variables, since ReadGlobals reads at this
        // place whatever the project holds.
        stream.WriteInt(0);
        return;
    }
    fGlobalVariables->WriteVariables(stream);
}

void AMeshDocument::ReadGlobals(AStream& stream) {
    MakeGlobalVariables();
    fGlobalVariables->ReadVariables(stream);
}

void AMeshDocument::WriteDocumentType(AStream& stream) {
    if (fDocumentType != nullptr) {
        stream.WriteString(fDocumentType->name != nullptr ? fDocumentType->name : "");
        std::string text;
        if ((fDocumentType->flags & kPIEDocumentSavesText) != 0 && fDocumentType->save != nullptr) {
            APIEHostContext context = MakeHostContext();
            const char* saved = nullptr;
            // The plug-in may leave saved null, which stores an empty text.
            fDocumentType->save(&context, fProjectData, &saved);
            if (saved != nullptr) text = saved;
        }
        // Written even when the type saves no text, because ReadDocumentType reads a second string
        // after a name.
        stream.WriteString(text);
    } else if (fMissingTypeName.empty()) {
        // Only the empty name is written: ReadDocumentType returns on it without asking for a
        // text.
        stream.WriteString("");
    } else {
        // Name and text go back just as they were read, so a project saved where its plug-in is
        // missing keeps the data for a place where the plug-in is present.
        stream.WriteString(fMissingTypeName);
        stream.WriteString(fMissingTypeText);
    }
}

void AMeshDocument::ReadDocumentType(AStream& stream) {
    std::string name;
    stream.ReadString(name);
    if (name.empty()) return;
    const DocumentTypeRecord* found = nullptr;
    if (XPlugInHost* host = XPlugInHost::Installed()) {
        std::vector<const APIEDescriptor*> descriptors;
        host->ListPIEsOfCategory(kAPIEDocumentType, descriptors);
        for (const APIEDescriptor* descriptor : descriptors) {
            const auto* record = static_cast<const DocumentTypeRecord*>(descriptor->record);
            // The search goes on after a match, so of two types with the same name the one listed
            // last is taken.
            if (record != nullptr && record->name != nullptr && name == record->name) found = record;
        }
    }
    std::string text;
    // Read before it is known whether the type was found: left in the stream, the text would be
    // taken for the fields that follow.
    stream.ReadString(text);
    if (found != nullptr) {
        fDocumentType = found;
        if ((found->flags & kPIEDocumentSavesText) != 0 && found->open != nullptr) {
            APIEHostContext context = MakeHostContext();
            // The text is a local string, so the plug-in may use this pointer only during the
            // call.
            found->open(&context, &fProjectData, text.c_str());
        }
        return;
    }
    fMissingTypeName = name;
    fMissingTypeText = text;
    // The helper gathers the message for Read to show at the end; a stream without a helper loads
    // the project without it.
    if (AVelmoStreamHelper* helper = AVelmoStreamHelper::Of(stream)) {
        helper->AddMessage("* This Velmo project was created by " + name +
                           " PIE which is missing. You can work with the project normally, but some features "
                           "may not be avaiable.");
    }
}

namespace {

// The page record's stored fields: their offsets and kinds.
enum class PageField { kInt, kBool, kDouble };
// An offset counts bytes from the start of the page record; the kind settles how many bytes are
// moved there and which stream call carries them.
struct PageSlot {
    std::size_t offset;
    PageField kind;
};
// The order of the slots is the order in the file, so moving or inserting one makes existing files
// unreadable. Bytes between slots, such as 12 to 15, are not stored. The last slot starts at 120
// and takes 4 bytes, so the record must hold at least 124.
constexpr PageSlot kPageSlots[] = {
    {0, PageField::kInt},     {4, PageField::kBool},    {8, PageField::kBool},    {16, PageField::kDouble},
    {24, PageField::kDouble}, {32, PageField::kDouble}, {40, PageField::kDouble}, {48, PageField::kDouble},
    {56, PageField::kDouble}, {64, PageField::kInt},    {72, PageField::kDouble}, {80, PageField::kDouble},
    {88, PageField::kDouble}, {96, PageField::kDouble}, {104, PageField::kInt},   {112, PageField::kDouble},
    {120, PageField::kInt}};

}  // namespace

void AMeshDocument::WritePageInfo(AStream& stream) {
    const bool present = HasPageInfo();
    stream.WriteBool(present);
    // A project without page information is stored as a single false, and ReadPageInfo stops after
    // it too.
    if (!present) return;
    const PageInformation& record = PageInfo();
    for (const PageSlot& slot : kPageSlots) {
        const std::uint8_t* at = record.data() + slot.offset;
        switch (slot.kind) {
        case PageField::kInt: {
            std::int32_t value = 0;
            // Copied byte by byte, because the record is plain bytes and need not be aligned for
            // the type read from it.
            std::memcpy(&value, at, sizeof value);
            stream.WriteInt(value);
            break;
        }
        case PageField::kBool: {
            std::int32_t value = 0;
            std::memcpy(&value, at, sizeof value);
            // The flag fills four bytes in the record but is stored as a bool, so any nonzero
            // value, say 5, comes back as 1.
            stream.WriteBool(value != 0);
            break;
        }
        case PageField::kDouble: {
            double value = 0.0;
            std::memcpy(&value, at, sizeof value);
            stream.WriteDouble(value);
            break;
        }
        }
    }
}

void AMeshDocument::ReadPageInfo(AStream& stream) {
    bool present = false;
    stream.ReadBool(present);
    if (!present) return;
    // A new record is all zeros: the bytes the file does not hold stay so.
    PageInformation& record = PageInfo();
    record.fill(0);
    for (const PageSlot& slot : kPageSlots) {
        std::uint8_t* at = record.data() + slot.offset;
        switch (slot.kind) {
        case PageField::kInt: {
            std::int32_t value = 0;
            stream.ReadInt(value);
            std::memcpy(at, &value, sizeof value);
            break;
        }
        case PageField::kBool: {
            bool flag = false;
            stream.ReadBool(flag);
            // Widened to 32 bits so that the copy sets all four bytes that WritePageInfo looks at.
            const std::int32_t value = flag ? 1 : 0;
            std::memcpy(at, &value, sizeof value);
            break;
        }
        case PageField::kDouble: {
            double value = 0.0;
            stream.ReadDouble(value);
            std::memcpy(at, &value, sizeof value);
            break;
        }
        }
    }
}
