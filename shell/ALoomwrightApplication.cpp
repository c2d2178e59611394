/*
 * Starts the program, answers its menu commands and makes its project documents. Run goes through
 * StartUp to the framework's loop; during the load the plug-in manager calls ShowPIELoadProgress,
 * which writes module names into the splash's "PIEs" field. LoadPlugIns reads that field back into
 * fModulesText, from which the about box is filled later. The splash must therefore be open before
 * loading starts and close only after the text is taken.
 */
#include "shell/ALoomwrightApplication.h"

#include "document/layers/ALoomwrightFile.h"
#include "document/project/AMeshDocument.h"
#include "framework/ADialogBox.h"
#include "framework/AFile.h"
#include "framework/AMenuManager.h"
#include "framework/Commands.h"
#include "framework/SystemServices.h"
#include "framework/base/AVersion.h"
#include "framework/base/CharClasses.h"
#include "kit/core/time.h"
#include "kit/draw/font.h"
#include "kit/events/event.h"
#include "shell/AAboutPIEsDialog.h"
#include "shell/APIEManager.h"

#include <algorithm>
#include <memory>

namespace {

// The splash while it is open, and the module it listed last.
ADialogBox* gSplash = nullptr;
std::string gLastModule;

// Menu commands of the application.
constexpr std::int32_t kAbout = 8000;
constexpr std::int32_t kCheckForUpdate = 8005;
constexpr std::int32_t kHelpIndex = 8010;
constexpr std::int32_t kSupportPage = 8020;

struct HelpCommand {
    std::int32_t number;
    const char* page;
};

constexpr HelpCommand kHelpCommands[] = {
    {904, "Intro.html"},
    {906, "LayersDialogBox.html"},
    {908, "dExportEditorDBox.html"},
    {910, "dExpressionDialogBox.html"},
    {912, "dSearchDBox.html"},
    {914, "Functions.html"},
    {kSupportPage, "support_frames.html"},
};

constexpr const char* kStandardFonts[] = {"fStdTextFont", "fStdSmallTextFont", "fStdTitleFont",
                                          "fStdSmallTitleFont", "fStdHelpFont"};
constexpr const char* kFancyFont = "fStdFancyFont";

// How often the splash lets the kit draw while it waits.
constexpr int kSplashStepMilliseconds = 50;

// Sizes are in tenths of a point: 80 gives 8 points. A font that does not load is passed over, and
// the loaded reference is given back here.
void SetFontSize(const char* name, int tenths) {
    if (kit::Font* font = FONT_Load("CommonResources", name)) {
        FONT_SetPtSize(font, tenths);
        kit::Unref(font);
    }
}

// The dialog "dAboutDBox" opened and showing the program's version.
ADialogBox* OpenAboutDialog() {
    auto dialog = std::make_unique<ADialogBox>(nullptr, 0, "DialogMod", "dAboutDBox");
    dialog->OpenWindow();
    dialog->SetAreaText("Version", "Version " + ProgramVersion().GetVersionText());
    return dialog.release();
}

}  // namespace

ALoomwrightApplication::ALoomwrightApplication() : ALoomwrightApplication(APIEManager::Program()) {}

// Only the address is kept, so the manager must outlive the application.
ALoomwrightApplication::ALoomwrightApplication(APIEManager& plugIns) : fPlugIns(&plugIns) {}

ALoomwrightApplication::~ALoomwrightApplication() = default;

void ALoomwrightApplication::LoadResources() {
    OpenResources("Loomwright", "Velmo.dat");
    const bool hebrew = IsHebrewOn();
    for (const char* name : kStandardFonts) SetFontSize(name, hebrew ? 100 : 80);
    SetFontSize(kFancyFont, hebrew ? 120 : 100);
    SetHelpPageOpener(&OpenHelpPage);
}

// The incoming change data is dropped; dependents get the sender in its place.
void ALoomwrightApplication::Update(std::int32_t what, AObject* sender, AChangeData) {
    Changed(what, AsChangeData(sender));
}

void ALoomwrightApplication::DoMenuCommand(std::int32_t number) {
    // Only the low 16 bits choose a command, so 73536 (65536 + 8000) also opens the about box. The
    // framework still gets the full number.
    const auto n = static_cast<std::int16_t>(number);
    for (const HelpCommand& help : kHelpCommands) {
        if (help.number == n) {
            OpenHelpPage(help.page);
            return;
        }
    }
    switch (n) {
        case kAbout: About(); return;
        case kCheckForUpdate: OpenURL(kUpdatePageAddress + ProgramVersion().GetVersionText()); return;
        case kHelpIndex: OpenHelpIndex(); return;
        default: AApplication::DoMenuCommand(number); return;
    }
}

void ALoomwrightApplication::SetUpMenus() {
    AApplication::SetUpMenus();
    // Has to be kept in step with kHelpCommands by hand: a new help page needs its number in both
    // places.
    for (std::int32_t n : {kAbout, kHelpIndex, kCheckForUpdate, 904, 906, 908, 910, 912, 914, kSupportPage}) {
        EnableMenuCommand(n, true);
    }
}

void ALoomwrightApplication::Run() {
    // Plug-ins must be registered before the framework opens the first project, since NewDocument
    // looks up document types among them.
    StartUp();
    AApplication::Run();
}

void ALoomwrightApplication::StartUp() {
    OpenSplash();
    LoadPlugIns();
    WaitForSplash();
    CloseSplash();
}

ADialogBox* ALoomwrightApplication::Splash() { return gSplash; }

void ALoomwrightApplication::OpenSplash() {
    ADialogBox* splash = OpenAboutDialog();
    splash->Show();
    splash->HideChild("Ok*TButton");
    splash->HideChild("Cancel*TButton");
    gSplash = splash;
    gLastModule.clear();
    // Draws the splash now, before loading holds up the event loop.
    EVENT_Update();
}

// For the program's manager the free function is used, because it also installs the plug-in host
// before loading; another manager is loaded directly, without that step.
void ALoomwrightApplication::LoadPlugIns() {
    // Plug-ins call back through the host of the program's manager.
    if (fPlugIns == &APIEManager::Program()) {
        ::LoadPIEsWithProgress(&ShowPIELoadProgress);
    } else {
        fPlugIns->LoadPIEsWithProgress(&ShowPIELoadProgress);
    }
    // Taken while the splash still exists. Without a splash the text stays empty.
    fModulesText.clear();
    if (gSplash != nullptr) gSplash->GetFieldText("PIEs", fModulesText);
}

void ALoomwrightApplication::WaitForSplash() {
    // The clock starts after loading, so a slow load does not shorten the stay.
    const std::int64_t start = TIME_GetCurMillisecs();
    for (;;) {
        // Time spent drawing counts too. With 1970 ms gone, 30 remain and the wait is 30 rather
        // than 50; at 2000 the loop ends.
        const std::int64_t left = kSplashMilliseconds - (TIME_GetCurMillisecs() - start);
        if (left <= 0) break;
        EVENT_Update();
        EVENT_WaitDelay(static_cast<int>(std::min<std::int64_t>(left, kSplashStepMilliseconds)));
    }
}

void ALoomwrightApplication::CloseSplash() {
    ADialogBox* splash = gSplash;
    // Cleared before Close, so that code reached while closing finds no splash, and a second call
    // does nothing.
    gSplash = nullptr;
    if (splash != nullptr) splash->Close(0);
}

ADialogBox* ALoomwrightApplication::OpenAboutBox() const {
    ADialogBox* dialog = OpenAboutDialog();
    dialog->HideChild("Cancel*TButton");
    dialog->SetFieldText("PIEs", fModulesText);
    return dialog;
}

void ALoomwrightApplication::About() {
    ADialogBox* dialog = OpenAboutBox();
    dialog->RunModal();
    dialog->Close(0);
}

// Only the low 16 bits count. With three types loaded, 4201 gives index 1, the second type, while
// 4203 gives null. The order is that of PlugInDocumentTypes, so positions there match commands
// here.
const APIEDescriptor* ALoomwrightApplication::DocumentTypeFor(std::int32_t command) const {
    const auto n = static_cast<std::int16_t>(command);
    if (n < cmd::kFirstPlugInDocumentType || n > cmd::kLastPlugInDocumentType) return nullptr;
    std::vector<const APIEDescriptor*> types;
    fPlugIns->ListPIEsOfCategory(kAPIEDocumentType, types);
    const auto index = static_cast<std::size_t>(n - cmd::kFirstPlugInDocumentType);
    return index < types.size() ? types[index] : nullptr;
}

ADocument* ALoomwrightApplication::NewDocument(std::int32_t kind, AFile* file) {
    const auto n = static_cast<std::int16_t>(kind);
    // Tells a plug-in command whose type is absent from an ordinary one; both leave the type null.
    const bool ofPlugIn = n >= cmd::kFirstPlugInDocumentType && n <= cmd::kLastPlugInDocumentType;
    const APIEDescriptor* type = DocumentTypeFor(kind);
    // A new-project command beyond the loaded types opens nothing.
    if (ofPlugIn && type == nullptr) return nullptr;
    auto document = std::make_unique<AMeshDocument>();
    document->InitDocument(this, file, type != nullptr ? static_cast<const DocumentTypeRecord*>(type->record) : nullptr);
    return document.release();
}

AFile* ALoomwrightApplication::NewFile(std::int32_t) { return new ALoomwrightFile(ALoomwrightFile::kProject); }

void ALoomwrightApplication::OpenHelpIndex() { OpenHelpPage("index.html"); }

std::vector<std::string> ALoomwrightApplication::PlugInDocumentTypes() const {
    std::vector<const APIEDescriptor*> types;
    fPlugIns->ListPIEsOfCategory(kAPIEDocumentType, types);
    std::vector<std::string> names;
    names.reserve(types.size());
    // A nameless type still takes a place as "", which keeps the positions equal to the indices of
    // DocumentTypeFor.
    for (const APIEDescriptor* type : types) names.emplace_back(type->name != nullptr ? type->name : "");
    return names;
}

void ALoomwrightApplication::ShowPlugInList() {
    ShowAboutPIEsDialog(*fPlugIns);
}

// Three descriptors from one module lead to three calls in a row but one line. The name is noted
// even without a splash.
void ShowPIELoadProgress(const std::string& fileName, const std::string&) {
    if (fileName == gLastModule) return;
    gLastModule = fileName;
    if (gSplash == nullptr) return;
    std::string text;
    gSplash->GetFieldText("PIEs", text);
    if (!text.empty()) text += '\n';
    text += fileName;
    gSplash->SetFieldText("PIEs", text);
    EVENT_Update();
}

void OpenHelpPage(const std::string& page) {
    OpenDocumentWithShell(GetHomeFolder() + "/VelmoHelp/VelmoHelp/" + page);
}

void OpenURL(const std::string& address) { OpenDocumentWithShell(address); }

AApplication* MakeLoomwrightApplication() {
    auto application = std::make_unique<ALoomwrightApplication>();
    application->LoadResources();
    return application.release();
}
