// "Scale Objects" (command 619): scales and rotates the selected objects,
// the current layer or the whole project about a reference point.  Undo
// puts back what each layer kept of its objects before the transform.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/ACommand.h"
#include "framework/ADialogBox.h"
#include "geometry/ARealRect.h"
#include "geometry/AXformMatrix.h"

class ALayer;

// The settings of one scale operation.
class AScaleInfo : public AObject {
public:
    static constexpr std::int32_t kSelected = 0;
    static constexpr std::int32_t kCurrentLayer = 1;
    static constexpr std::int32_t kEntireDocument = 2;
    static constexpr std::int32_t kTopLeft = 0;
    static constexpr std::int32_t kTopRight = 1;
    static constexpr std::int32_t kCentre = 2;
    static constexpr std::int32_t kBottomLeft = 3;
    static constexpr std::int32_t kBottomRight = 4;
    static constexpr std::int32_t kTypedPoint = 5;

    std::int32_t scope = kSelected;
    std::int32_t referenceKind = kCentre;
    double referenceX = 0.0;
    double referenceY = 0.0;
    std::int32_t documentRelative = 0;
    double scaleX = 100.0;
    double scaleY = 100.0;
    std::int32_t uniform = 1;
    double rotation = 0.0;
    ARealRect bounds;
};

// "dScaleObjectsDBox": the scale factors must be positive numbers, and
// every number finite.
class AScaleDialog : public ADialogBox {
public:
    explicit AScaleDialog(ACommandHandler* nextHandler);
    int ValidateValues() override;
};

class AScaleCommand : public ACommand {
public:
    static constexpr std::int32_t kNumber = 619;

    AScaleCommand(std::int32_t number, ALayer* layer);
    ~AScaleCommand() override;
    AScaleCommand(const AScaleCommand&) = delete;
    AScaleCommand& operator=(const AScaleCommand&) = delete;

    // The dialog: false when the user cancels it.  The settings read back
    // are kept for DoIt.
    bool Ask() override;
    // Apply, after the dialog when it was not asked yet; a cancel there
    // leaves nothing to undo and no change.
    void DoIt() override;
    void RedoIt() override;
    void UndoIt() override;
    void GetName(std::string& name, bool done) const override;
    // The dialog's child handlers.
    virtual void UniformChanged(AOIWidget* child, std::intptr_t value);
    virtual void ReferenceEdited(AOIWidget* child, std::intptr_t value);

    // Prepare, then the transform of the objects.
    void Apply();
    // Computes the bounds, the reference point and the transform from the
    // settings; false, with the warning shown and nothing to undo, when
    // the result would reach beyond the coordinates a project keeps.
    bool Prepare();
    AScaleInfo& GetInfo() { return fInfo; }
    // The scaling about the reference point followed by the rotation, or
    // the inverse of both.
    static AXformMatrix MakeTransform(const AScaleInfo& info, bool inverse);
    // Whether the layer's kind lets the selected objects alone be scaled.
    static bool OffersSelection(ALayer& layer);

private:
    // Transforms the objects by the prepared transform.
    void TransformPrepared();
    void Retransform(bool inverse);
    // The box of every point the objects would hold after the transform,
    // found without moving them (ALayer::TransformedObjectReach).
    ARealRect TransformedReach(const AXformMatrix& transform) const;
    void DeleteRecords();

    AScaleInfo fInfo;
    AXformMatrix fTransform;
    std::vector<AObject*> fRecords;
    ALayer* fLayer = nullptr;
    AScaleDialog* fDialog = nullptr;
};
