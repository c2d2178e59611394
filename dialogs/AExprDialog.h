// The expression editor "dExpressionDialogBox": one expression text in a
// field, calculator buttons that insert digits and operators, and two linked
// lists, the function groups and layers on the left and the functions or
// parameters of the chosen group on the right, whose activated entry goes in
// at the caret.  With the layer choice a combo box chooses the layer in
// whose functions the expression is evaluated.  OK parses the text; a text
// that does not parse shows "ParseErrorsDialogBox" and the editor stays open.
#pragma once

#include "framework/ADialogBox.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ADataHandler;
class AExprListItemInfo;
class ALayer;
class XFunctionAware;

class AExprDialog : public ADialogBox {
public:
    static constexpr const char* kModule = "LayersMod";
    static constexpr const char* kResourceName = "dExpressionDialogBox";
    static constexpr const char* kParseErrorsDialog = "ParseErrorsDialogBox";
    // Rows of the left list: a group, a heading, a group shown greyed.
    static constexpr std::int32_t kGroupRow = 0;
    static constexpr std::int32_t kHeadingRow = 1;
    static constexpr std::int32_t kGreyedRow = 2;
    // The grey of a greyed group and of an entry that cannot be inserted.
    static constexpr std::int32_t kGreyLevel = 0x9000;
    // Layer parameters, always listed.
    static constexpr std::int32_t kLayerParameters = 0x10;

    // The editor on the text.  `layers` are the layers offered; `chosenLayer`
    // indexes them (-1: none, the root's functions); `editedParameter` is
    // the parameter of the chosen layer whose expression this is (-1: none);
    // `root` gives the functions when no layer is chosen.  With the layer
    // choice, OK stores the chosen layer's index in *chosenLayerOut.
    AExprDialog(std::vector<ALayer*> layers, const std::string& text, std::int32_t chosenLayer,
                std::int32_t editedParameter, std::int32_t kinds, ALayer* root, ADataHandler* resultHandler,
                bool layerChoice, std::int32_t* chosenLayerOut);
    ~AExprDialog() override;

    // The field's text.
    virtual std::string GetExpressionText();
    // A calculator button: its label at the caret ("+", "-", "*", "/" with
    // blanks around, "," with one after, "N" as "$N/A").
    virtual void InsertButtonText(AOIWidget* button, std::intptr_t value);
    // A row of the left list: its entries fill the right list.
    virtual void FunctionGroupChosen(AOIWidget* list, std::intptr_t value);
    // An activated entry of the right list goes in at the caret, with the
    // first argument of a call selected.
    virtual void FunctionEntryChosen(AOIWidget* list, std::intptr_t value);
    // The combo's layer becomes the chosen one; the lists are filled again.
    virtual void LayerChosen(AOIWidget* combo, std::intptr_t value);

    void OpenWindow() override;
    // Parses the text for the kinds; a text that does not parse shows the
    // parser's message and keeps the editor open, with the place of the
    // fault selected in the field.
    void DoOK(AOIWidget* child, std::intptr_t value) override;
    // The place in the text where the parse failed: the first character of
    // the token it could not take (the text's length when the text ended
    // too early), or the unknown name the message quotes; its length.
    static void ErrorPlace(const std::string& text, const std::string& errors, std::int32_t stoppedAt,
                           std::int32_t& first, std::int32_t& length);

    // What the lists show (for the callers' checks and the tests).
    std::int32_t CountItems() const { return static_cast<std::int32_t>(fItems.size()); }
    const AExprListItemInfo& ItemAt(std::int32_t index) const { return *fItems[static_cast<std::size_t>(index)]; }
    std::int32_t GetCurrentItem() const { return fCurrentItem; }
    std::int32_t GetChosenLayer() const { return fChosenLayer; }
    // Whether entry `entry` of item `item` may be inserted.
    bool IsEntryEnabled(std::int32_t item, std::int32_t entry) const;

private:
    void FillLists();
    kit::Widget* Child(const char* fullName);
    void AddLayerParameters(AExprListItemInfo& item, ALayer* layer, bool chosen);
    XFunctionAware* ChosenFunctions() const;
    void InsertAtCaret(const std::string& text, bool selectFirstArgument);
    // Selects the place of the fault in the field and gives it the focus.
    void PointAtError(const std::string& text, const std::string& errors);

    std::vector<ALayer*> fLayers;
    ALayer* fRoot;
    ADataHandler* fResultHandler;
    std::int32_t fChosenLayer;
    std::int32_t fEditedParameter;
    std::int32_t fKinds;
    std::vector<std::unique_ptr<AExprListItemInfo>> fItems;
    std::int32_t fCurrentItem = -1;
    bool fLayerChoice;
    std::int32_t* fChosenLayerOut;
};
