// The record of one contour import or paste: it makes the contours of the
// text one block at a time with the values, name and icon read before
// them, notes the blocks that were dropped, and keeps the contours it made
// so that the import can be undone and redone.  While undone the contours
// belong to the record, which deletes them when it goes.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <array>
#include <unordered_map>
#include <vector>

#include "framework/base/AObject.h"
#include "framework/base/GeneralValue.h"

class AContour;
class ADataHandler;
class AContourLayer;
class AGraphicContour;
class APolygon;
struct ARealRect;

class AImportContourInfo : public AObject {
public:
    // The error code of every contour-text problem, and its messages (the
    // next even number for a paste).
    static constexpr std::int32_t kErrorCode = 3001;
    static constexpr std::int32_t kUnreadable = 3001;
    static constexpr std::int32_t kRefused = 3003;
    static constexpr std::int32_t kNotSimple = 3005;
    static constexpr std::int32_t kRefusedAndNotSimple = 3007;
    static constexpr std::int32_t kCritical = 3;

    explicit AImportContourInfo(AContourLayer* layer);
    ~AImportContourInfo() override;
    AImportContourInfo(const AImportContourInfo&) = delete;
    AImportContourInfo& operator=(const AImportContourInfo&) = delete;

    // A contour of the polygon with the pending name, icon and values,
    // hidden, in the layer; 0 (nothing made) for a polygon that crosses
    // itself, that the layer refuses, or that is empty.
    virtual int AddContour(const APolygon& polygon);
    virtual void RecordContour(AGraphicContour* contour);
    // Takes every contour made out of the layer again.
    virtual void Undo();
    // Gives them back to the layer, selected.
    virtual void Redo();
    // No name, icon or values for the next contour.
    virtual void Reset();
    // The text without its trailing blanks, tabs and carriage returns.
    virtual void SetPendingName(const std::string& text);
    virtual void SetPendingIcon(std::int32_t icon);
    virtual int CreatedCount() const { return static_cast<int>(created_.size()); }
    virtual AContourLayer* GetLayer() const { return layer_; }
    // The values of a count line, one per layer parameter in order, parsed
    // by each parameter's value type; raises the unreadable-text error
    // (message 3001, 3002 when pasting) for a value that does not parse, a
    // value of a number type that is no number or lies beyond the numbers
    // of its type naming it (the message's "@1").
    // A text value in double quotes reads as the writer writes it
    // (QuotedText).
    virtual void ReadValues(std::istream& in, std::int32_t paste);
    // A text value of a count line as written: in double quotes, each
    // double quote inside doubled, so that every text reads back the same
    // and a text without double quotes is written as it always was.
    static std::string QuotedText(const std::string& text);
    virtual void AddValue(const GeneralValue& value);
    // The pending name, icon and values become the contour's (the values
    // as override values, except of parameters that may not be overridden).
    virtual void ApplyPending(AGraphicContour* contour);
    // Shows and selects every contour made.
    virtual void Finish();
    // After the whole text: blocks dropped are reported (message 3003
    // refused, 3005 crossing itself, 3007 both; one more when pasting),
    // naming the first few dropped and why (DroppedText, the message's
    // "@1"), and the pending error cleared; a text that made no contour and
    // dropped none raises the unreadable-text error.
    virtual void ReportProblems(std::int32_t paste);
    virtual int HadNonSimple() const { return hadNonSimple_; }
    virtual int HadRefused() const { return hadRefused_; }

    // " Contour 2 ("ROAD", 3 points from (0, 0)) crosses the contour
    // "LAKE"; contour 5 (4 points from (3, 4)) crosses itself; and 2 more.":
    // the first contours of the text that were dropped, by their place in
    // the text, and why; empty when none was.
    std::string DroppedText() const;
    // At most so many dropped contours are named.
    static constexpr std::size_t kNamedDrops = 3;

    AGraphicContour* CreatedAt(int i) const { return created_[static_cast<std::size_t>(i)]; }
    int IsInLayer() const { return inLayer_; }
    // Characters that separate values besides blanks (a delimiter such as
    // ",").
    void SetValueSeparators(std::string separators) { separators_ = std::move(separators); }

private:
    // The layer's contours in the cells of a grid that their bounds meet,
    // so that a new polygon is checked only against those whose bounds
    // meet its own.  The cells are twice the size of the first contour with
    // an extent, and grow when many contours span too many of them; such a
    // contour, or one whose bounds are not finite, is a candidate of every
    // polygon.
    class BoundsSweep {
    public:
        void Add(AContour* contour);
        void Candidates(const APolygon& polygon, std::vector<AContour*>& out) const;

    private:
        struct Entry {
            AContour* contour;
            std::array<double, 4> reach;
        };
        // The cells that the reach meets, or false when they are more than
        // `most` (or the reach is not finite).
        bool CellRange(const std::array<double, 4>& reach, std::int64_t most, std::int64_t& x0, std::int64_t& y0,
                       std::int64_t& x1, std::int64_t& y1) const;
        void Place(std::size_t index);
        // Every contour placed again in cells of the size.
        void Regrid(double cell);
        static std::uint64_t Key(std::int64_t x, std::int64_t y) {
            return (static_cast<std::uint64_t>(x) << 32) ^ static_cast<std::uint64_t>(y & 0xffffffff);
        }

        std::vector<Entry> entries_;
        std::unordered_map<std::uint64_t, std::vector<std::size_t>> cells_;
        std::vector<std::size_t> everywhere_;  // candidates of every polygon
        std::size_t wide_ = 0;                 // of them, those too wide for the cells
        double cell_ = 0.0;                    // 0 until a contour with an extent came
        mutable std::vector<std::uint32_t> seen_;
        mutable std::uint32_t stamp_ = 0;
    };

    // Notes a dropped contour of the polygon (the last one offered), with
    // why.
    void NoteDropped(const APolygon& polygon, const std::string& why);
    // Why the layer refused the polygon, in words.
    std::string RefusalReason(const APolygon& polygon, int closed, int point) const;

    // Skips blanks and separators; false at the end of the line or text.
    bool AnotherValueFollows(std::istream& in, std::int32_t paste);
    // How a value of a number type was read.
    enum class NumberRead { kRead, kNoNumber, kBeyond };
    // A value of the Integer or Real type from the count line into `value`:
    // a number (the longest one the text begins with, or one in double
    // quotes) or "$N/A" or "$NaN".  Otherwise `text` is the value as
    // written, and the answer says whether it was no number or one beyond
    // the type's numbers (a real not finite, an integer beyond 32 bits).
    NumberRead ReadNumber(std::istream& in, ADataHandler& handler, GeneralValue& value, std::string& text) const;

    AContourLayer* layer_;
    std::vector<AGraphicContour*> created_;
    std::int32_t inLayer_ = 1;
    std::string pendingName_;
    std::int32_t pendingIcon_ = 0;
    std::vector<GeneralValue> pendingValues_;
    std::int32_t hadNonSimple_ = 0;
    std::int32_t hadRefused_ = 0;
    std::string separators_;
    // The contours offered so far, and the first of them dropped, each as
    // the words that name it and why, and how many were dropped in all.
    int offered_ = 0;
    std::vector<std::string> dropped_;
    int droppedCount_ = 0;
    BoundsSweep sweep_;
    std::vector<AContour*> candidates_;
};
