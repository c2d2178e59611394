// The program's application: its resource file and standard fonts, the
// start-up with the splash while the plug-ins load, the project documents
// and their files, the help pages, the update page and the about box.
// Everything else is the framework's.
#pragma once

#include "framework/AApplication.h"

#include <cstdint>
#include <string>

class ADialogBox;
class APIEManager;
struct APIEDescriptor;

class ALoomwrightApplication : public AApplication {
public:
    // How long the splash stays after the plug-ins have loaded, in
    // milliseconds of the kit clock.
    static constexpr std::int64_t kSplashMilliseconds = 2000;
    // The update page: the server's address, then the program's version.
    static constexpr const char* kUpdatePageAddress = "https://velmo.org/CheckForUpdate.html#?";

    // The plug-ins come from the manager, the program's by default.
    ALoomwrightApplication();
    explicit ALoomwrightApplication(APIEManager& plugIns);
    ~ALoomwrightApplication() override;

    // Opens "Velmo.dat" as "Loomwright" and sizes the standard fonts: 8 points
    // and the fancy font 10, or 10 and 12 while Hebrew is on.
    virtual void LoadResources();

    // Passes a change of the application on to its dependents.
    void Update(std::int32_t what, AObject* sender, AChangeData data) override;
    // The help pages, the about box and the update page; the rest is the
    // framework's.
    void DoMenuCommand(std::int32_t number) override;
    void SetUpMenus() override;
    // The start-up, then the framework's run: the first project and the main
    // loop.
    void Run() override;
    // Runs the about box.
    void About() override;
    // The about box opened with the plug-in modules, not yet run.
    ADialogBox* OpenAboutBox() const;
    // A project document, of the plug-in document type of a command from
    // 4200 on (none when no such type is loaded), else a plain one.
    ADocument* NewDocument(std::int32_t kind, AFile* file) override;
    AFile* NewFile(std::int32_t kind) override;
    virtual void OpenHelpIndex();

    std::vector<std::string> PlugInDocumentTypes() const override;
    void ShowPlugInList() override;

    // The start-up before the main loop, in its steps: the splash opens, the
    // plug-ins load into it, it stays its time on the kit clock and closes.
    void StartUp();
    void OpenSplash();
    void LoadPlugIns();
    void WaitForSplash();
    void CloseSplash();

    // The document-type record of a new-project command (4200 + i: the i-th
    // loaded document type), or null.
    const APIEDescriptor* DocumentTypeFor(std::int32_t command) const;

    // The plug-in modules as the splash listed them, one a line.
    const std::string& ModulesText() const { return fModulesText; }
    // The splash while it is open, else null.
    static ADialogBox* Splash();

private:
    APIEManager* fPlugIns;
    std::string fModulesText;
};

// Called before each plug-in descriptor is registered: the splash's field
// "PIEs*TField" gains the module's file name on a line of its own, once per
// module.
void ShowPIELoadProgress(const std::string& fileName, const std::string& descriptorName);

// Opens a help page: the home folder, "/VelmoHelp/VelmoHelp/" and the page,
// through the desktop's "open" action.
void OpenHelpPage(const std::string& page);
// Hands an address to the desktop's "open" action unchanged.
void OpenURL(const std::string& address);

// Makes the program's application with its resources; the program's entry
// installs it with SetApplicationMaker.
AApplication* MakeLoomwrightApplication();
