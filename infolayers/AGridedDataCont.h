// The data container of points on a rectangular grid, possibly turned: rows
// and columns of points, each carrying one value per data parameter.  Row
// and column offsets are distances from the origin along the grid's own
// axes; the angle turns those axes counter-clockwise about the origin.
// Point (r, c) has the index r × columns + c.
//
// It is filled from a gridded data file (its own header, or the lines of a
// grid layer named as the reference grid), from a grid layer's lines and
// block values, from a plug-in's arrays, or from the project file ("GrDC").
// Interpolation is the base's; the layer's topology gets two triangles per
// cell.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "framework/base/ABlock.h"
#include "infolayers/ADataContainer.h"

class AExpression;
class XGraphicGridAccess;

class AGridedDataCont : public ADataContainer {
public:
    // Stream versions that changed the body.
    static constexpr int kFirstVersionWithOffsets = 32;
    static constexpr int kFirstVersionWithAngle = 61;

    AGridedDataCont() = default;
    ~AGridedDataCont() override;

    // --- The base's operations ---
    // At least one parameter, one row and one column.
    std::int32_t HasData() const override;
    // The gridded data file; answers the record when it stored data, null
    // after an empty count (reported).  A file that cannot be read raises
    // 2001/2001 with the container and the layer as they were.
    ADataImportInfo* Import(std::istream& in, ALayer* layer, ADataImportInfo* info, ARealRect& bounds,
                            XProgress* progress) override;
    // Two triangles per cell to the layer's topology, the ready flag, then
    // the base's attach.
    void AttachToLayer(ALayer* layer) override;
    void CacheScreenPositions(ALayer* layer) override;
    std::int32_t CountPoints() const override;
    ARealPoint PointAt(std::int32_t index) const override;
    // The axis-aligned rectangle around the four turned corners; empty
    // (width and height -1) without a row or a column.
    ARealRect Bounds() const override;
    void CollectCoordinates(ARealBlock& xs, ARealBlock& ys, XProgress* progress) override;
    // Moves the origin, scales the offsets and turns the axes as the matrix
    // moves the grid's corners; answers 1 and the new bounds.
    int Transform(const AXformMatrix& matrix, int selectedOnly, ARealRect& newBounds) override;
    std::function<void()> KeepShape(int selectedOnly) override;
    // The grid stays a rectangle with the mapped side lengths: the
    // transform is tried.
    ARealRect TransformedReach(const AXformMatrix& matrix, int selectedOnly) override;

    // --- The grid ---
    std::int32_t GetRowCount() const { return rows_; }
    std::int32_t GetColumnCount() const { return columns_; }
    double GetAngle() const { return angle_; }
    const ARealPoint& GetOrigin() const { return origin_; }
    const std::vector<double>& RowOffsets() const { return rowOffsets_; }
    const std::vector<double>& ColumnOffsets() const { return columnOffsets_; }
    // (0, 0) outside the grid.
    ARealPoint PointAtRowColumn(std::int32_t row, std::int32_t column) const;
    double GetValueAtRowColumn(std::int32_t parameter, std::int32_t row, std::int32_t column) const;
    void SetValueAtRowColumn(std::int32_t parameter, std::int32_t row, std::int32_t column, double value);
    void SetPlacement(const ARealPoint& origin, double angle) {
        origin_ = origin;
        angle_ = angle;
    }

    // --- Filling ---
    // Rows and columns from the offsets; one value array per given array
    // (rows × columns values each); sets up the layer's parameters (names
    // or none) and attaches.
    void SetGrid(ALayer* layer, const std::vector<double>& rowOffsets, const std::vector<double>& columnOffsets,
                 const std::vector<std::vector<double>>& valueArrays, const std::vector<std::string>* names);
    // The same from a plug-in's plain arrays, with the origin and the angle.
    void SetGridFromArrays(ALayer* layer, const ARealPoint& origin, double angle, std::int32_t columns,
                           std::int32_t rows, const double* columnOffsets, const double* rowOffsets,
                           std::int32_t parameterCount, const std::vector<std::string>* names,
                           const double* const* valueArrays);
    // The lines (or block centres) of the grid layer at that index of the
    // layer manager, with the block values of the listed parameters
    // (indices among the block and layer parameters); the caller attaches.
    void ReadFromGridLayer(ALayer* dataLayer, std::int32_t gridLayerIndex,
                           const std::vector<std::int32_t>& parameterIndices, std::int32_t useBlockCentres);
    // The same from the grid itself and the parameter expressions.
    void ReadFromGrid(ALayer* dataLayer, XGraphicGridAccess& grid, const std::vector<AExpression*>& parameters,
                      std::int32_t useBlockCentres);

    const std::vector<ALocalPoint>& ScreenPositions() const { return screen_; }

    // --- Drawing (ADataContainerDrawing.cpp) ---
    void Draw(AView* view, const ALocalRect& area, int flags) override;

    // --- Stream ("GrDC") ---
    void Write(AStream& stream) override;
    void Read(AStream& stream) override;
    AStreamTag StreamTag() const override;

private:
    std::int32_t rows_ = 0;
    std::int32_t columns_ = 0;
    std::vector<double> rowOffsets_;
    std::vector<double> columnOffsets_;
    double angle_ = 0.0;
    ARealPoint origin_;
    std::vector<ALocalPoint> screen_;
};
