// LOOP and END LOOP: a loop over the elements, nodes, grid rows, columns or
// blocks of the exported layer, over layers, parameters, the contours of a
// layer, or over the values of a template variable.
#pragma once

#include "export/AExportItem.h"
#include "export/AItemExpression.h"

#include <cstdint>
#include <string>

class ALayer;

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
    // The layer text of an OBJECTS loop.
    std::string SecondaryText() const override { return fLayerText.GetText(); }
    void ForgetExpressions() override;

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

private:
    LoopKind fKind = kLoopElements;
    std::int32_t fMask = 32;
    std::int32_t fCounter = 0;
    std::int32_t fEndIndex = -1;
    std::string fVariableName;
    AItemExpression fFrom;
    AItemExpression fTo;
    AItemExpression fStep;
    AItemExpression fLayerText;
};

class AEndLoopExportItem : public AEndStructExportItem {
public:
    std::int32_t ItemKind() const override { return kEndLoopExportItem; }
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
