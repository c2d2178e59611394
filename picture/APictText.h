// A text on a "Maps" layer.  A vector text is drawn with the stroke font
// (AStrokeFont), turned by its angle about its start point, its height in
// real units; the overlays draw their labels and titles so.  A font text is
// drawn with a kit font in its bound rectangle.  Expressions between two at
// signs ("a @X()@ b", "@Layer, expression@") are replaced by their values
// when the text is shown.
#pragma once

#include "geometry/ARealRect.h"
#include "picture/APictObject.h"

#include <cstdint>
#include <string>
#include <vector>

class ADialogBox;
namespace kit {
class Font;
}
class AXformMatrix;

class APictText : public APictObject {
public:
    // Alignment: vertical bits 0-7, horizontal bits 8-15.
    static constexpr std::int32_t kBaseLine = 1;
    static constexpr std::int32_t kBottom = 2;
    static constexpr std::int32_t kMiddle = 4;
    static constexpr std::int32_t kTop = 8;
    static constexpr std::int32_t kVerticalMask = 0xFF;
    static constexpr std::int32_t kLeft = 0x100;
    static constexpr std::int32_t kCenter = 0x200;
    static constexpr std::int32_t kRight = 0x400;
    static constexpr std::int32_t kAlign = 0x800;
    static constexpr std::int32_t kHMiddle = 0x1000;
    static constexpr std::int32_t kFit = 0x1100;
    static constexpr std::int32_t kHorizontalMask = 0xFF00;
    static constexpr std::int32_t kFontTextAlignment = kTop | kLeft;
    static constexpr double kDefaultHeight = 12.0;
    // A character's advance in heights.
    static constexpr double kAdvance = 0.575;
    // Font texts shrink at most this many times to fit their box.
    static constexpr int kMostFitPasses = 4;
    // Pixels between a font text's box and its string.
    static constexpr std::int32_t kTextMargin = 2;
    static constexpr std::int32_t kMeasureMargin = 4;
    // Stream versions of the fields.
    static constexpr int kFirstVersionWithHeight = 36;
    static constexpr int kFirstVersionWithAlignment = 38;
    static constexpr int kFirstVersionWithFontMode = 64;
    static constexpr int kFirstVersionWithFont = 71;
    static constexpr int kReleaseNineVersion = 73;
    static constexpr int kReleaseNine = 9;
    static constexpr int kFirstVersionWithCache = 75;
    static constexpr int kFirstVersionWithFrame = 76;

    APictText();
    APictText(const std::string& text, bool fontMode);
    ~APictText() override;

    // --- The text's own operations ---
    // The pixel polylines that draw a vector text, after its frame when
    // withFrame is set.
    virtual void GlyphPolylines(ALayer* layer, std::vector<std::vector<ALocalPoint>>& out, bool withFrame);
    // The four edges of a vector text's box, in real coordinates.
    virtual void OutlineSegments(std::vector<std::pair<ARealPoint, ARealPoint>>& out);
    // Start point := point; the bound rectangle's origin follows, its
    // extent becomes 0.
    virtual void SetStartPoint(const ARealPoint& point);
    virtual void SetBoundRect(const ARealRect& rect) { fBoundRect = rect; }
    // Shrinks a font text until its width fits its box: true when it fits.
    virtual bool FitToBoundRect(ALayer* layer);
    virtual void SetText(const std::string& text);
    virtual std::string GetText() const { return fText; }
    // A font text takes the rectangle, a vector text the height and centre
    // that fit the text into it.
    virtual void PlaceInRect(ALayer* layer, const std::string& text, const ARealRect& rect);
    virtual void SetAngle(double angle) { fAngle = angle; }
    virtual double GetAngle() const { return fAngle; }
    virtual void SetHeight(double height) { fHeight = height; }
    virtual double GetHeight() const { return fHeight; }
    virtual void SetStyle(std::int32_t style) { fStyle = style; }
    virtual std::int32_t GetStyle() const { return fStyle; }
    virtual void BeginFontDrawing(ALayer* layer);
    virtual void SetFontFamilySpec(const std::string& family);
    virtual std::string GetFontFamilySpec() const { return fFamily; }
    virtual void SetFontMode(std::int32_t mode) { fFontMode = mode; }
    virtual std::int32_t IsFontText() const { return fFontMode; }
    virtual void SetAlignment(std::int32_t alignment) { fAlignment = alignment; }
    virtual std::int32_t GetAlignment() const { return fAlignment; }
    virtual void SetDrawFrame(bool on) { fDrawFrame = on; }
    virtual bool GetDrawFrame() const { return fDrawFrame; }
    // A vector text's width: characters x height x text scale x 0.575.
    virtual double GetWidth() const;
    virtual void EndFontDrawing(ALayer* layer);
    // The text with its expressions replaced by their values.
    virtual std::string GetDisplayText(ALayer* layer);
    // A font text's kit font at the layer's zoom.
    virtual void RecomputeFont(ALayer* layer);
    // The information dialog's font combo box: the sizes of the chosen
    // family and the styles it has.
    virtual void FontChosen(ADialogBox& dialog);
    // The information dialog's expression button: the expression editor on
    // the expression at the caret, or a new one.
    virtual void ExpressionButton(ADialogBox& dialog);

    // --- Picture object ---
    using APictObject::Draw;
    void Draw(ALayer* layer, std::int32_t noHandles) override;
    using APictObject::MoveBy;
    void MoveBy(ALayer* layer, const ARealPoint& offset) override;
    bool CanExport(std::int32_t form, std::int32_t selectedOnly) override;
    void WriteDescriptionBegin(std::ostream& out) override;
    void WriteDescriptionBody(std::ostream& out) override;
    void AdaptToLayer(ALayer* layer) override;
    std::int32_t HitTestHandle(ALayer* layer, ALocalPoint pixel) override;
    // "dTextInfoDBox" for a vector text, "dRealTextInfoDBox" for a font text.
    bool InfoDialog(ALayer* layer) override;
    bool HasInfoDialog() override { return true; }
    void Refresh() override { fCached = false; }
    std::int32_t KindCode() const override { return kTextKind; }
    void GetScreenBounds(AView* view, ALocalRect& bounds) override;
    ARealRect GetRealBounds(AView* view) override;
    int Transform(const AXformMatrix& matrix, int selectedOnly, ARealRect& newBounds) override;
    std::function<void()> KeepShape(int selectedOnly) override;
    // The height, angle and box are derived from mapped points: the
    // transform is tried.  A vector text reaches its start point and the
    // corners of its outline, whose width follows from the new height.
    ARealRect TransformedReach(const AXformMatrix& matrix, int selectedOnly) override;

    // --- Project file ---
    void Write(AStream& stream) override;
    void Read(AStream& stream) override;
    AStreamTag StreamTag() const override { return AStreamTag("PcTx"); }

    // --- Reading of the fields ---
    const ARealPoint& GetStartPoint() const { return fStartPoint; }
    const ARealRect& GetBoundRect() const { return fBoundRect; }
    double GetTextScale() const { return fTextScale; }
    bool IsOpaque() const { return fOpaque; }
    void SetOpaque(bool on) { fOpaque = on; }
    bool HasCachedDisplayText() const { return fCached; }
    kit::Font* GetKitFont() const { return fFont; }

private:
    void ConvertOldHeight(ALayer* layer);
    void MeasureEmptyBox(ALayer* layer);
    double PixelsPerUnitY(ALayer* layer) const;
    double Zoom(ALayer* layer) const;

    std::int32_t fFontMode = 0;
    std::string fText;
    ARealPoint fStartPoint{0.0, 0.0};
    ARealRect fBoundRect{0.0, 0.0, 0.0, 0.0};
    double fAngle = 0.0;
    double fHeight = kDefaultHeight;
    std::string fFamily;
    std::int32_t fStyle = 0;
    std::int32_t fAlignment = kBaseLine;
    bool fOpaque = false;
    bool fDrawFrame = false;
    double fTextScale = 1.0;
    kit::Font* fFont = nullptr;
    std::int32_t fSavedPointSize = 0;
    // The layer whose information dialog runs.
    ALayer* fDialogLayer = nullptr;
    bool fCached = false;
    std::string fCachedText;
};
