// The record of one deletion in a contour family: the contours that took
// part with their marks, and for each contour that lost only some vertices
// its polygon and marks from before.  The family runs the deletion with it
// (again, for a redo) and reverses it; while the deletion is in force
// (IsActive) the contours taken out whole belong to the record, which frees
// them once the deletion is final.
#pragma once

#include <string>
#include <vector>

#include "geometry/APolygon.h"
#include "infolayers/AContourSelectionInformation.h"

class AContourClearInformation : public AContourSelectionInformation {
public:
    AContourClearInformation() = default;
    ~AContourClearInformation() override;

    // Whether the polygons were saved by a first run.
    bool HasRun() const { return run_; }
    void SetRun() { run_ = true; }
    // Contour i loses only its selected vertices (its polygon was saved).
    bool IsReshaped(int i) const { return savedPolygons_[static_cast<std::size_t>(i)].VertexCount() > 0; }
    void SavePolygon(int i, const APolygon& polygon, const std::string& marks);
    const APolygon& SavedPolygon(int i) const { return savedPolygons_[static_cast<std::size_t>(i)]; }
    const std::string& SavedMarks(int i) const { return savedMarks_[static_cast<std::size_t>(i)]; }
    void SetDone(bool done) { fActive = done ? 1 : 0; }

    void AddContour(AGraphicContour* contour) override;
    // Frees a contour taken out whole.
    void DeleteObject(XGraphicObject* object) override;

private:
    bool run_ = false;
    std::vector<APolygon> savedPolygons_;
    std::vector<std::string> savedMarks_;
};
