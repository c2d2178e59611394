// LOOP and END LOOP: a loop over the elements, nodes, grid rows, columns or
// blocks of the exported layer, over layers, parameters, the contours of a
// layer, or over the values of a template variable.
#pragma once

#include "export/AExportItem.h"
#include "export/AItemExpression.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ADataHandler;
class ALayer;
class AParameterInfo;
class APolygon;
class GeneralValue;
class XObjectContext;

// The kind of a loop; codes 2, 6, 9 and 13 are not assigned.
enum LoopKind : std::int16_t {
    kLoopElements = 0,
    kLoopNodes = 1,
    kLoopRows = 3,
    kLoopColumns = 4,
    kLoopBlocks = 5,
    kLoopLayers = 7,
    kLoopParameters = 8,
    kLoopElementParameters = 10,
    kLoopNodeParameters = 11,
    kLoopBlockParameters = 12,
    kLoopObjects = 14,
    kLoopVariable = 15,
};

class ALoopExportItem : public AStructuredExportItem {
public:
    std::int32_t ItemKind() const override { return kLoopExportItem; }
    // The kind's parameter mask as the parser stores it.
    static std::int32_t InitialMask(LoopKind kind);
    // The kind of object current inside the loop: 32 elements, 64 nodes,
    // 128 blocks, 16 layers, 528 contours; 0 for the other kinds.
    std::int32_t ObjectKindMask() const override;
    void ParseArgument(const std::string& argument) override;
    // Starts the loop: opens its scope, readies its counter and jumps to its
    // END LOOP, which tests the first condition.
    void Execute(AExportTemplate& exportTemplate) override;
    // Points the context at the object of the current pass.
    void PrepareEvaluation(AExportTemplate& exportTemplate, AEvaluateContext& context) override;
    // The next pass: for blocks the next column, at the end of a row the
    // first column of the next row; for every other kind the next count.
    void Advance(AExportTemplate& exportTemplate) {
        if (fKind == kLoopBlocks) {
            AdvanceBlock(exportTemplate);
        } else {
            ++fCounter;
        }
    }
    // Whether the pass that Advance made runs; sets the loop's macro (and,
    // for variables, the variable) for it.
    bool Condition(AExportTemplate& exportTemplate);
    // The layer text of an OBJECTS loop.
    std::string SecondaryText() const override { return fLayerText.GetText(); }
    void ForgetExpressions() override;

    std::string OutlineText() const override;
    // Fills the panel for the kind, offering the kinds that fit the edited
    // layer.
    void ShowPanel(AExportDialog& dialog) override;
    // Also takes the kind chosen in the panel.
    void HidePanel(AExportDialog& dialog) override;
    void ReadPanel(AExportDialog& dialog) override;
    // The enclosing item's states, without ELSE.
    void SetEditorButtons(AExportDialog& dialog, std::int32_t row) override;

    void SetKind(LoopKind kind);
    LoopKind Kind() const { return fKind; }
    std::int32_t Mask() const { return fMask; }
    void SetMask(std::int32_t mask) { fMask = mask; }
    std::int32_t Counter() const { return fCounter; }
    void SetCounter(std::int32_t counter) { fCounter = counter; }
    // The index of the loop's END LOOP; -1 until linked.
    void SetEndIndex(std::int32_t index) { fEndIndex = index; }
    std::int32_t EndIndex() const { return fEndIndex; }

    // The VARIABLE loop's texts.
    void SetVariableName(std::string name) { fVariableName = std::move(name); }
    const std::string& VariableName() const { return fVariableName; }
    AItemExpression& From() { return fFrom; }
    AItemExpression& To() { return fTo; }
    AItemExpression& Step() { return fStep; }
    double fFromValue = 0.0;
    double fToValue = 0.0;
    double fStepValue = 0.0;
    double fDirection = 1.0;
    // The OBJECTS loop's layer expression.
    AItemExpression& LayerText() { return fLayerText; }

    ALoopExportItem();
    ~ALoopExportItem() override;
    // The contours an OBJECTS loop visits in this run of the loop, by their
    // index among the target layer's contours.
    const std::vector<std::int32_t>& Contours() const { return fContours; }

private:
    // END LOOP takes the passes of the most common kinds without the calls.
    friend class AEndLoopExportItem;
    // Condition's ways for a loop over nodes or elements and for a loop
    // over parameters.
    bool ObjectPass(AExportTemplate& exportTemplate);
    bool ParameterPass(AExportTemplate& exportTemplate);
    void StartObjects(AExportTemplate& exportTemplate);
    void StartVariable(AExportTemplate& exportTemplate);
    // A loop over parameters that has none to visit passes over its body
    // and its END LOOP without opening a scope; false when it has one.
    bool PassesOverNoParameter(AExportTemplate& exportTemplate);
    void AdvanceBlock(AExportTemplate& exportTemplate);
    // The from, to or step value: its text expanded and evaluated as a real;
    // an empty expansion keeps the value.
    void EvaluateBound(AExportTemplate& exportTemplate, AItemExpression& expression, double& value);
    void DropOutline(AExportTemplate& exportTemplate);
    // Whether the context still holds what placing it on the pass's node
    // or element left there, so that placing it again changes nothing.
    bool StillPlaced(const AEvaluateContext& context) const;
    void NotePlaced(const AEvaluateContext& context);
    // PrepareEvaluation of a loop over nodes or elements: the context on
    // the pass's object unless it still is.
    void PlaceOnPass(AEvaluateContext& context);

    LoopKind fKind = kLoopElements;
    std::int32_t fMask = 32;
    std::int32_t fCounter = 0;
    // A loop over the nodes or elements: the exported layer's objects, found
    // once when the loop starts (the exported layer stays for the run).
    XObjectContext* fObjects = nullptr;
    // How many there are, counted when the loop starts.
    std::int32_t fObjectCount = 0;
    // What the last placement of the context on a node or element left in
    // it (the counter -1: none since the loop started).  The objects do not
    // change while a template runs, so the same pass places the same way.
    struct Placed {
        std::int32_t counter = -1;
        const void* overrides = nullptr;
        std::int32_t key0 = 0;
        std::int64_t key1 = 0;
        std::uint64_t x = 0;
        std::uint64_t y = 0;
    };
    Placed fPlaced;
    // A loop over parameters: the first one, found when the loop started
    // (null once the first pass took it, or when there is none).
    AParameterInfo* fFirstParameter = nullptr;
    std::int32_t fEndIndex = -1;
    std::string fVariableName;
    AItemExpression fFrom;
    AItemExpression fTo;
    AItemExpression fStep;
    AItemExpression fLayerText;
    // The variable of a VARIABLE loop (the template's, not owned; null when
    // it did not exist at the start) and the handler of its type.
    GeneralValue* fVariable = nullptr;
    ADataHandler* fVariableHandler = nullptr;
    // An OBJECTS loop's target layer, its contours (not owned) and the
    // outline that chose them, lent to the evaluation context.
    ALayer* fTarget = nullptr;
    std::vector<std::int32_t> fContours;
    std::unique_ptr<APolygon> fOutline;
};

class AEndLoopExportItem : public AEndStructExportItem {
public:
    std::int32_t ItemKind() const override { return kEndLoopExportItem; }
    std::string OutlineText() const override { return "End loop"; }
    // Runs the body again while the loop's condition holds, else closes the
    // loop's scope.
    void Execute(AExportTemplate& exportTemplate) override;
    // The index of the loop's LOOP.
    void SetLoopIndex(std::int32_t index) { fLoopIndex = index; }
    std::int32_t LoopIndex() const { return fLoopIndex; }

private:
    std::int32_t fLoopIndex = -1;
};

// 1 when the argument is a known loop form, else 0; fills the item when one
// is given.  The argument is compared upper-cased; its parts are taken as
// written.
int ParseLoopArgument(const std::string& argument, ALoopExportItem* item);

// The word of a loop kind in row texts ("Elements", "Block Parameters");
// "???" for a code that is no kind.
const char* LoopKindName(std::int32_t kind);
