// The export dialog "Export Shape Files": the user marks the export items
// and, per item, the parameters that become table fields, and chooses the
// ArcView and ArcExplorer project files.  It works on the export's settings
// and items, which it does not own, and runs on the program's own kit from
// the plug-in's resource file "polyport.dat" (library "Polyport").
#pragma once

#include "plugins/polyport/ExportMarking.h"
#include "plugins/polyport/ShapefileExport.h"

#include "kit/objects/object.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class ShapefileExportDialog {
public:
    static constexpr const char* kLibrary = "Polyport";
    static constexpr const char* kModule = "Polyport";
    static constexpr const char* kResourceName = "dExportShapesDBox";
    static constexpr const char* kResourceFile = "polyport.dat";
    // The parameter list's columns: the mark, the name and the type text.
    static constexpr int kMarkColumn = 1;
    static constexpr int kNameColumn = 2;
    static constexpr int kTypeColumn = 3;

    // Builds the dialog from the resources (which must be open) and fills it
    // from the settings.
    ShapefileExportDialog(APIEHostContext* ctx, ExportSettings& settings);
    ~ShapefileExportDialog();
    ShapefileExportDialog(const ShapefileExportDialog&) = delete;
    ShapefileExportDialog& operator=(const ShapefileExportDialog&) = delete;

    // Runs modally, keeping the host alive on every pass; true with OK or
    // Return (the flags are then taken from the boxes), false with Cancel,
    // Escape or the close box.
    bool Run();
    bool IsBuilt() const { return window_ != nullptr; }
    kit::Window* Window() const { return window_; }
    // The item whose parameters the list shows (-1: none).
    int CurrentItem() const { return current_; }

    // The dialog as the export's dialog runner: opens the resources, runs
    // the dialog; false when it was cancelled or could not be shown (the
    // user is told why).
    static bool RunExportDialog(APIEHostContext* ctx, ExportSettings& settings);

private:
    static std::intptr_t OnTreeSelect(kit::Object* object, int code);
    static std::intptr_t OnTreePicture(kit::Object* object, int code);
    static std::intptr_t OnListDraw(kit::Object* object, int code);
    static std::intptr_t OnListClick(kit::Object* object, int code);
    static std::intptr_t OnButton(kit::Object* object, int code);
    static std::intptr_t OnClose(kit::Object* object, int code);
    static std::intptr_t OnKey(kit::Object* object, int code);
    static ShapefileExportDialog* Of(kit::Object* object);

    void BuildTree();
    void ShowParameters(int item);
    void RefreshPictures();
    void ClickedRowPicture(int row, bool keepHighlight, const std::vector<int>& saved);
    std::vector<int> HighlightedRows();
    void ButtonClicked(kit::Widget* button);
    void TakeFlags();
    kit::Widget* Child(const std::string& name) const;
    static int PictureOf(SelectionState state) { return static_cast<int>(state) - 1; }

    APIEHostContext* ctx_;
    ExportSettings& settings_;
    ExportMarking marking_;
    kit::Window* window_ = nullptr;
    kit::Widget* tree_ = nullptr;
    kit::Widget* list_ = nullptr;
    std::array<kit::Icon*, 3> pictures_{};
    int rootNode_ = -1;
    std::vector<int> nodes_;  // the tree node of each item
    int current_ = -1;
};

// Opens the plug-in's resource file under its library name unless it is
// open: from `folder` when given, else from the plug-in's own folder, else
// along the kit's resource path.  Throws kit::ResourceError when it cannot.
void OpenExportDialogResources(const std::string& folder = {});

// The folder of the help pages: VELMO_HOME_FOLDER when set and not empty,
// else the first folder of the resource path that holds "VelmoHelp", else
// the program's folder.
std::string HelpHomeFolder();
// The dialog's help page, and showing it with the system's "open" action.
std::string ExportHelpPath();
void ShowExportHelp(APIEHostContext* ctx);
