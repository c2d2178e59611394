// The create commands of the picture drawing tools that a dragged rectangle
// defines: rectangles, font and vector texts, circles, arcs and the frames
// of post-processing overlays.  Each tracks the rubber band from the press,
// then builds its object between the press and the release (in real
// coordinates) and puts it on top of its "Maps" layer as the only selection;
// undo takes it out and reselects what was selected before.  A drag less
// than 5 pixels high, or a dialog the user cancels, creates nothing and
// leaves no undo.
#pragma once

#include <string>

#include "framework/AStretchRect.h"
#include "geometry/ARealPoint.h"
#include "picture/APictCreation.h"

class APictLayer;
class APictObject;

class ACreatePictObjectCommand : public AStretchRect {
public:
    // Drags less high than this many pixels create nothing.
    static constexpr std::int32_t kLeastPixels = 5;

    ACreatePictObjectCommand(APictLayer* layer, ALocalPoint start);

    // The object between the press and the current point.
    void DoIt() override;
    void UndoIt() override { fCreation.Undo(); }
    void RedoIt() override { fCreation.Redo(); }
    // The object between two pixels of the layer.
    void CreateBetween(ALocalPoint press, ALocalPoint release);
    // The kind's object between two real points, or null for none.
    virtual APictObject* CreateObject(const ARealPoint& press, const ARealPoint& release) = 0;

    APictObject* GetObject() const { return fCreation.GetObject(); }
    APictLayer* GetPictLayer() const { return fCreation.GetLayer(); }
    bool OwnsObject() const { return fCreation.OwnsObject(); }

protected:
    // The two pixels in real coordinates.
    void RealPoints(const ALocalPoint& press, const ALocalPoint& release, ARealPoint& from, ARealPoint& to);
    // Draws the outline of the object with the rubber-band pen.
    void DrawShapeFeedback(const ALocalPoint& current, APictObject& shape);

private:
    APictCreation fCreation;
};

// A closed polygon of the rectangle's corners.
class ACreatePictRectCommand : public ACreatePictObjectCommand {
public:
    using ACreatePictObjectCommand::ACreatePictObjectCommand;
    APictObject* CreateObject(const ARealPoint& press, const ARealPoint& release) override;
    void GetName(std::string& name, bool done) const override;
};

// A font text in the rectangle, after its information dialog.
class ACreatePictTextCommand : public ACreatePictObjectCommand {
public:
    using ACreatePictObjectCommand::ACreatePictObjectCommand;
    APictObject* CreateObject(const ARealPoint& press, const ARealPoint& release) override;
    void GetName(std::string& name, bool done) const override;
};

// A vector text from "dTextInfoDBox" (angle 0 and size 12 to start with),
// starting at the rectangle's origin.
class ACreateVectorPictTextCommand : public ACreatePictObjectCommand {
public:
    static constexpr double kStartSize = 12.0;
    using ACreatePictObjectCommand::ACreatePictObjectCommand;
    APictObject* CreateObject(const ARealPoint& press, const ARealPoint& release) override;
    void GetName(std::string& name, bool done) const override;
};

// A quarter circle that starts or ends at the press point.
class ACreatePictArcCommand : public ACreatePictObjectCommand {
public:
    using ACreatePictObjectCommand::ACreatePictObjectCommand;
    APictObject* CreateObject(const ARealPoint& press, const ARealPoint& release) override;
    // The arc the release would make, with the kit's pen 2.
    void DrawFeedback(std::int32_t phase, const ALocalPoint& anchor, const ALocalPoint& previous,
                      const ALocalPoint& current, int remember, int show) override;
    void GetName(std::string& name, bool done) const override;
    // The arc's centre, radius and angles for a drag (degrees).
    static void ArcBetween(const ARealPoint& press, const ARealPoint& release, ARealPoint& centre, double& radius,
                           double& start, double& end);
};

// The largest circle in the square of the shorter side from the press.
class ACreatePictCircleCommand : public ACreatePictObjectCommand {
public:
    using ACreatePictObjectCommand::ACreatePictObjectCommand;
    APictObject* CreateObject(const ARealPoint& press, const ARealPoint& release) override;
    // The circle the release would make, with the kit's pen 2.
    void DrawFeedback(std::int32_t phase, const ALocalPoint& anchor, const ALocalPoint& previous,
                      const ALocalPoint& current, int remember, int show) override;
    void GetName(std::string& name, bool done) const override;
    static void CircleBetween(const ARealPoint& press, const ARealPoint& release, ARealPoint& centre,
                              double& radius);
};

// The frame of a new overlay of the kind, after the overlay's dialog.
class ACreatePictPPCommand : public ACreatePictObjectCommand {
public:
    ACreatePictPPCommand(APictLayer* layer, ALocalPoint start, std::string kindName)
        : ACreatePictObjectCommand(layer, start), fKindName(std::move(kindName)) {}
    APictObject* CreateObject(const ARealPoint& press, const ARealPoint& release) override;
    void GetName(std::string& name, bool done) const override;

private:
    std::string fKindName;
};
