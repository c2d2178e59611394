// The parameter list of "dReadDataFromLayerDBox": for each source layer a
// title row with its name (in the title font), then a row per parameter
// (a blank and the name).  Choosing keeps within one layer: a title row
// selects all its layer's parameters, a parameter row of another layer
// than the one touched last selects itself alone.  Rows remember each
// parameter by identity (its expression), so a reader never takes another
// parameter of the source for it.  Shared by reading data from a mesh or
// grid layer and reading a mesh from a data layer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class AExpression;
class AListBox;
class ALayer;
class ALayerManager;

class ALayerParameterPicker {
public:
    struct Row {
        std::int32_t layer = -1;      // index in the layer manager
        std::int32_t parameter = -1;  // index under the mask; -1 for a title row
        std::int32_t kind = 0;        // the parameter's kind bits; 0 for a title row
        AExpression* expression = nullptr;
        std::string text;
    };
    struct Choice {
        std::int32_t layer = -1;
        std::int32_t kinds = 0;
        std::vector<std::int32_t> parameters;     // indices under the mask, in row order
        std::vector<AExpression*> expressions;    // the same parameters by identity
    };

    // The rows of the layers of the manager that qualify, with their
    // parameters of the mask.
    void Collect(ALayerManager& manager, std::int32_t mask, const std::function<bool(ALayer&)>& qualifies);
    // The rows into the list, from row 1.
    void Fill(AListBox& list) const;
    // The list's click: applies the rule to the current row when it is
    // selected.
    void Notify(AListBox& list);
    // The selected parameter rows of one layer: the start layer's (none:
    // the layer of the first selected parameter row).
    Choice Chosen(AListBox& list, std::int32_t startLayer = -1) const;

    const std::vector<Row>& Rows() const { return fRows; }
    std::int32_t LastLayer() const { return fLastLayer; }

private:
    std::vector<Row> fRows;
    std::int32_t fLastLayer = -1;
};
