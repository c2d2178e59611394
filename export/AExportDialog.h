// The template editor: a layer's export template as an outline of item rows
// ("Items*ExportOutline"), the thirteen kinds of item that can be inserted
// ("Commands*ListBox") and, below them, the panel of the selected item.
// The dialog knows no item kinds: each item fills and reads its panel,
// places and removes its rows and sets the command rows it allows.  The
// dialog also saves and loads template files ("*.met"), edits the number
// formats of EXPR and MATRIX items ("dNumFormatDBox") and opens the
// expression form on the expression fields.
#pragma once

#include "expression/XFunctionAware.h"
#include "framework/ADialogBox.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class ADataHandler;
class AExportItem;
class AExportOutline;
class ALayer;
class ALayerManager;
class AMeshDocument;
class AOutlineItem;
class AVariableFunCx;

class AExportDialog : public ADialogBox, public XFunctionAware {
public:
    static constexpr const char* kModule = "DialogMod";
    static constexpr const char* kResourceName = "dExportEditorDBox";
    static constexpr const char* kNumberFormatDialog = "dNumFormatDBox";
    static constexpr const char* kParseErrorsModule = "LayersMod";
    static constexpr const char* kParseErrorsDialog = "TemplateParseErrorsDBox";
    // The command of the template editor; its file kind is the template's.
    static constexpr std::int32_t kCommandNumber = 15355;

    // The governed command rows, in the order of UpdateCommandRows' states.
    enum Governed { kDefineRow, kFileRow, kLoopRow, kLineRow, kIfRow, kElseRow, kExpressionRow, kMatrixRow };
    using RowStates = std::array<int, 8>;
    // What a command row makes: the new item (and its end item) put in.
    using CommandCreator = void (*)(AExportDialog& dialog);

    // The dialog of the document's template editor on the layer (the
    // document's current layer when none is given).
    AExportDialog(AMeshDocument* document, ALayer* layer = nullptr);
    ~AExportDialog() override;

    // Empties the outline and parses the text into it; 1 when the text
    // parsed without a message.  The parser's messages go to errorText.
    int SetTemplateText(const std::string& text, std::string& errorText);
    // The rows as template text: one line per row, a tab per open block,
    // and one empty line at the end.
    std::string GetTemplateText();
    // The parser's receiver: the item's row goes after the last row, at
    // the level of the depth.
    static void AddParsedItem(void* dialog, AExportItem* item, std::int32_t depth);
    // The current row shows its item's text again; the item sets the
    // command rows.
    void RefreshCurrentRow();
    AExportOutline* GetOutline() { return fOutline; }
    ALayerManager* GetLayerManager() { return fLayerManager; }
    AMeshDocument* GetDocument() { return fDocument; }
    // The layer whose template is edited: the kinds of loop and the Matrix
    // row follow its kind.
    ALayer* GetEditedLayer() const { return fLayer; }
    // The item of the current row; none in an empty outline.
    AExportItem* CurrentItem();

    void OpenWindow() override;
    // Return and Enter (key codes 10 and 8) do not end the dialog.
    int HandleDialogKey(int character, int keyCode, int modifiers) override;
    // After every key in a field, the current item reads its panel back.
    int ChildNotify(const std::string& childName, AOIWidget* child, std::intptr_t value, int kindMask) override;
    // With lines of the layer's template that could not be read, OK asks
    // before the template is replaced without them.
    int ValidateValues() override;
    // The text the editor was opened on had lines it could not read.
    void SetOpenedWithRejectedLines(bool rejected) { fRejectedLines = rejected; }

    // Inserts the new item where the current row's item places it (its end
    // item directly after it) and shows its panel.
    void InsertItem(AExportItem* item, AExportItem* endItem);
    std::int32_t AddCommandRow(const std::string& text, CommandCreator creator);
    void EnableCommandRow(std::int32_t key);
    void DisableCommandRow(std::int32_t key);
    // 1 enables, 0 disables, any other value leaves the governed row; the
    // Matrix row is enabled only on a grid layer.  Remove follows the rows.
    void UpdateCommandRows(const RowStates& states);
    bool IsCommandRowEnabled(std::int32_t key) const;
    std::int32_t CountCommandRows() const { return static_cast<std::int32_t>(fCreators.size()); }
    void HideAllPanels();
    // Hides every panel, then shows the one named.
    void ShowItemPanel(const std::string& panel);
    // Shows or hides an entry of the loop-kind menu.
    void SetLoopKindVisible(std::int32_t kind, bool visible);
    // Fills "Layer*CBox" with the project's layers and chooses the one
    // named (the first when none is).
    void FillLayerChoice(const std::string& chosen);

    // ---- handlers of the children
    void RunCommandRow(AOIWidget* child, std::intptr_t value);
    void DoRemove(AOIWidget* child, std::intptr_t value);
    void DoSave(AOIWidget* child, std::intptr_t value);
    void DoLoad(AOIWidget* child, std::intptr_t value);
    // Tells the user which layers the loaded template's object loops name
    // that this project does not have.
    void ReportUnknownLayers();
    void DoBaseName(AOIWidget* child, std::intptr_t value);
    void DoExprDelimiter(AOIWidget* child, std::intptr_t value);
    void DoNumberFormat(AOIWidget* child, std::intptr_t value);
    void DoFieldExpression(AOIWidget* child, std::intptr_t value);
    void DoPanelChoice(AOIWidget* child, std::intptr_t value);
    void DoLayerChoice(AOIWidget* child, std::intptr_t value);

    // Opens the expression form on the field's text without its outer
    // blanks and semicolons, for the layer of the enclosing loop; the
    // edited text replaces it.
    void EditFieldExpression(const std::string& field, ADataHandler* expected);
    // The template file saved or loaded last; empty before.
    const std::string& GetTemplateFileName() const { return fTemplateFileName; }

    // Whether a number format's values may be taken: all three numbers
    // read, and the kind is G or I or the field is wider than its decimals.
    static bool IsValidNumberFormat(bool numbersRead, std::int32_t kind, std::int32_t total,
                                    std::int32_t decimals);

private:
    void BindChildren();
    void AdjustLoopForMenu();
    // Dims or undims the row's cell and records its state.
    void SetCommandRowEnabled(std::int32_t key, bool enabled);
    void FillDefVariableTypes();
    // The current item reads its panel when there is one.
    void ReadCurrentPanel();
    // The rows' texts for the "Commands" list.
    AListBox* CommandsList();
    // Shows the row's panel and sets the command rows after the outline's
    // current row changed from `previous`.
    void CurrentRowChanged(std::int32_t previous);
    friend class AExportOutline;

    std::string fTemplateFileName;
    AMeshDocument* fDocument = nullptr;
    AExportOutline* fOutline = nullptr;
    ALayerManager* fLayerManager = nullptr;
    ALayer* fLayer = nullptr;
    std::vector<CommandCreator> fCreators;
    std::vector<std::int32_t> fEnabled;
    std::vector<bool> fDimmed;
    std::array<std::int32_t, 8> fGovernedKeys{};
    bool fRejectedLines = false;
    // "Variables (Template)", in the function list once an expression was
    // edited.
    AVariableFunCx* fVariables = nullptr;
};
