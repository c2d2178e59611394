/*
 * Exports layers of the host's project as shapefile sets, one set for each chosen item.
 * RunShapefileExport drives it: layers become items, a dialog or MarkEverything marks them, and
 * WriteShapefileSet then writes the marked ones in turn. For an item the shapes are collected
 * first, and that pass yields a filter of the objects that got a record; the table is built with
 * the same filter, so row n of the .dbf belongs to shape n of the .shp. The members of a set go
 * through one SetFiles object and take effect with its Commit, so a failure before that returns
 * without committing. Leftover point sets, project files and the closing message follow once the
 * loop over the items has ended.
 */
#include "plugins/polyport/ShapefileExport.h"

#include "plugins/polyport/ArcProjectFiles.h"
#include "plugins/polyport/OpenWithDesktop.h"
#include "plugins/polyport/PolygonRecords.h"
#include "plugins/polyport/SetFiles.h"
#include "plugins/polyport/SetNames.h"

#include "kit/dialogs/alrtw.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <new>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <strings.h>
#include <unistd.h>

const char* const kNothingToExport = "The project contains only empty layers.\nThere is nothing to export.";
const char* const kUnsavedProjectName = "untitled";
const char* const kBlankInProjectFolder =
    "At least one of the directories in the path to the APR file contains a blank (\" \"). Due to a problem in "
    "ArcView, a message that the project could not be opened might be presented. In such case, simply choose \"Open "
    "Project\" from the File menu and open the APR file manually.";

namespace {

// Parameter masks of the items.
constexpr std::int32_t kNodeParameters = 80;
// A parameter belongs to an item when its type shares at least one bit with the item's mask. 80,
// 48 and 144 are 64, 32 and 128 with 16 added, so a parameter whose type has bit 16 matches all
// four masks, while one with bit 32 alone matches just the elements.
constexpr std::int32_t kElementParameters = 48;
constexpr std::int32_t kObjectParameters = 16;
constexpr std::int32_t kCellParameters = 144;

// The progress dialog is asked about a break every so many objects.
constexpr std::int32_t kProgressEvery = 64;

// What a pass over a layer's objects found. The three flags are independent, so a mixed layer can
// set them all; BuildLayerExportItems picks the shape type from them.
struct ContourSurvey {
    bool open = false;
    bool closed = false;
    bool single = false;
    std::int64_t count = 0;
};

// The open, closed and one-vertex rule over the contours of a layer, or its
// picture polygons.
ContourSurvey Survey(APIEHostContext* ctx, VlmHandle layer, std::int32_t kind) {
    ContourSurvey s;
    const std::int32_t n = VlmGetObjectCount(ctx, layer, kind);
    // The count takes in objects that the loop below skips, so a count above 0 does not mean that
    // a flag is set. A negative count from the host becomes 0.
    s.count = std::max(n, 0);
    for (std::int32_t i = 0; i < n; ++i) {
        VlmHandle object = VlmGetObject(ctx, layer, kind, i);
        if (object == nullptr) continue;
        std::int32_t vertices = 0;
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        if (kind == vlm::kContour) {
            vertices = VlmGetContourVertexCount(ctx, layer, object);
            if (vertices > 0) {
                VlmGetContourVertex(ctx, layer, object, 0, &x0, &y0);
                VlmGetContourVertex(ctx, layer, object, vertices - 1, &x1, &y1);
            }
        } else {
            // Picture objects of other kinds set no flag, though they are counted. That is why a
            // maps layer is also tested for having no flag set.
            if (VlmGetPictureObjectKind(ctx, layer, object) != vlm::kPicturePolygon) continue;
            vertices = VlmGetPictureVertexCount(ctx, layer, object);
            if (vertices > 0) {
                VlmGetPictureVertex(ctx, layer, object, 0, &x0, &y0);
                VlmGetPictureVertex(ctx, layer, object, vertices - 1, &x1, &y1);
            }
        }
        // An object without vertices matches neither branch and leaves the flags as they were.
        if (vertices == 1) {
            s.single = true;
        } else if (vertices > 1) {
            // The ends are compared exactly, without a tolerance: an outline whose last point
            // differs from its first in the last digit counts as open. Two vertices at the same
            // place count as closed.
            if (x0 != x1 || y0 != y1) {
                s.open = true;
            } else {
                s.closed = true;
            }
        }
    }
    return s;
}

// Appends one item to the list, with the parameters that fit its mask in the host's order. That
// order is a rule: the flags later saved from item.parameters are matched to the host's parameters
// by position alone, in ChosenParameters.
void AddExportItem(APIEHostContext* ctx, std::vector<LayerExportItem>& items, VlmHandle layer, std::int32_t kind,
                   const std::string& label, std::int32_t shapeType, std::int32_t mask, std::int32_t objectKind) {
    LayerExportItem item;
    item.label = label;
    item.layer = layer;
    item.layerKind = kind;
    item.shapeType = shapeType;
    item.parameterMask = mask;
    item.objectKind = objectKind;
    // Items of a maps layer keep an empty parameter list, so no parameter is ever chosen for them
    // and their table gets the id field instead.
    if (kind != vlm::kMapsLayer) {
        const std::int32_t wanted = VlmGetParameterCount(ctx, layer, mask);
        // Here i runs over all parameters of the layer and matched over the fitting ones, because
        // the host counts by mask but is asked by plain index. With mask 48 and types 16, 64, 32
        // the count is 2, and indexes 0 and 2 become entries 0 and 1. The break ends the loop if
        // the host has no parameter i, even when fewer than the promised number were found.
        for (std::int32_t i = 0, matched = 0; matched < wanted; ++i) {
            std::int32_t type = 0;
            if (VlmGetParameterProperty(ctx, i, layer, "ParamType", kVLMInteger, &type) == 0) break;
            if ((type & mask) == 0) continue;
            ++matched;
            ExportParameter parameter;
            VlmGetParameterText(ctx, i, layer, "Name", parameter.name);
            VlmGetParameterText(ctx, i, layer, "TypeStr", parameter.typeText);
            item.parameters.push_back(std::move(parameter));
        }
    }
    items.push_back(std::move(item));
}

bool IsOneOf(std::int32_t kind, std::initializer_list<std::int32_t> kinds) {
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

void LocalDate(int& year, int& month, int& day) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The C library counts years from 1900 and months from 0.
    year = local.tm_year + 1900;
    month = local.tm_mon + 1;
    day = local.tm_mday;
}

// The value of one parameter of an object as the host shows it as text
// ("$N/A" for a value it does not have, "$NaN" for a failed evaluation).
std::string ValueText(APIEHostContext* ctx, VlmHandle layer, std::int32_t objectKind, VlmHandle object,
                      std::int16_t parameter) {
    char* text = nullptr;
    void* out = &text;
    const std::int32_t type = kVLMString;
    // The host takes an array of output addresses, one for each value asked for. With a single
    // string that is the address of text, which the host points at an array of its own making; it
    // is copied into shown before being given back.
    VlmGetObjectValues(ctx, layer, objectKind, object, 1, &type, &parameter, &out);
    std::string shown = text != nullptr ? text : "";
    if (text != nullptr) VlmFreeArray(ctx, text);
    return shown;
}

// A real that is no finite number as text.
std::string NonFiniteText(double value) {
    // NaN must be tested first: NaN > 0 is false, so it would otherwise be shown as "-infinity".
    if (std::isnan(value)) return "NaN";
    return value > 0 ? "infinity" : "-infinity";
}

// Whether the host's text of a value says it is not available: a value
// the object does not have, which NULL stands for.
bool IsNotAvailableText(const std::string& text) {
    return strcasecmp(text.c_str(), "$N/A") == 0 || strcasecmp(text.c_str(), "$NA") == 0;
}

// Reads one vertex list (contour or picture object) from the host.
void ReadVertices(APIEHostContext* ctx, VlmHandle layer, std::int32_t kind, VlmHandle object, std::int32_t n,
                  std::vector<double>& xy) {
    // The list is replaced, not added to, and holds x and y in turn: vertex i is at 2i and 2i + 1.
    // The count must not be negative, since the cast would make it huge; both callers come here
    // only with at least one vertex.
    xy.resize(2 * static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        double* p = xy.data() + 2 * i;
        if (kind == vlm::kContour) {
            VlmGetContourVertex(ctx, layer, object, i, p, p + 1);
        } else {
            VlmGetPictureVertex(ctx, layer, object, i, p, p + 1);
        }
    }
}

// Turns the order of the points while each x stays with its y: (1,2) (3,4) (5,6) becomes (5,6)
// (3,4) (1,2).
void Reverse(std::vector<double>& xy) {
    const std::size_t n = xy.size() / 2;
    // The test for n == 0 keeps n - 1 from wrapping round to the largest size_t, which would send
    // the loop far outside an empty list.
    for (std::size_t i = 0, j = n == 0 ? 0 : n - 1; i < j; ++i, --j) {
        std::swap(xy[2 * i], xy[2 * j]);
        std::swap(xy[2 * i + 1], xy[2 * j + 1]);
    }
}

}  // namespace

// Joins up to `named` items into a phrase and counts the rest. With ", " as separator, a, b and c
// give "a, b and c" when all may be named, and "a, b and 1 more" when two may. An empty list gives
// an empty text.
std::string NamedList(const std::vector<std::string>& items, std::size_t named, const char* separator) {
    const std::size_t n = items.size();
    const std::size_t shown = std::min(n, named);
    std::string list;
    for (std::size_t i = 0; i < shown; ++i) {
        // The comparison is with n, not with shown: when items are cut off, the last one shown
        // takes the plain separator, because " and " comes once more before the count of the rest.
        if (i > 0) list += i + 1 == n ? " and " : separator;
        list += items[i];
    }
    if (n > shown) list += " and " + std::to_string(n - shown) + " more";
    return list;
}

// Adds the items of one layer and returns whether the layer has anything to export. The number of
// its objects is added to `objects`, once for each layer even when two items share them; the
// length of the progress bar is worked out from that sum.
bool BuildLayerExportItems(APIEHostContext* ctx, VlmHandle layer, std::vector<LayerExportItem>& items,
                           std::int64_t& objects) {
    const std::int32_t kind = VlmGetLayerType(ctx, layer);
    std::string name;
    VlmGetLayerText(ctx, layer, "Name", name);
    switch (kind) {
        case vlm::kMeshLayer:
        case vlm::kQuadMeshLayer: {
            const std::int32_t nodes = VlmGetObjectCount(ctx, layer, vlm::kNode);
            const std::int32_t elements = VlmGetObjectCount(ctx, layer, vlm::kElement);
            // One of the two is enough: a mesh with nodes but no elements still gets both items,
            // and the elements item then has no records.
            if (std::max(nodes, 0) + std::max(elements, 0) <= 0) return false;
            objects += std::max(nodes, 0) + std::max(elements, 0);
            AddExportItem(ctx, items, layer, kind, name + " nodes", shapetype::kPoint, kNodeParameters, vlm::kNode);
            AddExportItem(ctx, items, layer, kind, name + " elements", shapetype::kPolygon, kElementParameters,
                          vlm::kElement);
            return true;
        }
        case vlm::kInformationLayer:
        case vlm::kDomainLayer:
        case vlm::kMapsLayer: {
            const std::int32_t objectKind = kind == vlm::kMapsLayer ? vlm::kPictureObject : vlm::kContour;
            const ContourSurvey s = Survey(ctx, layer, objectKind);
            if (s.count == 0) return false;
            // The count of a maps layer includes picture objects that are no polygons, so a layer
            // holding nothing else is recognised by its missing flags and gives no item.
            if (kind == vlm::kMapsLayer && !s.open && !s.closed && !s.single) return false;
            objects += s.count;
            // A shapefile holds one shape type, so one open object makes the whole item a polyline
            // item and its closed objects are then written as lines too. Polygons are used when no
            // object of several vertices is open. Contours that have no vertices at all end as a
            // point item without records.
            const std::int32_t t = s.open ? shapetype::kPolyline : s.closed ? shapetype::kPolygon : shapetype::kPoint;
            AddExportItem(ctx, items, layer, kind, name, t, kObjectParameters, objectKind);
            // One-vertex objects cannot go into a line or polygon set, so a mixed layer gets a
            // second item. Both items run over the same objects, and CollectShapeRecords lets each
            // take its own share.
            if (t != shapetype::kPoint && s.single) {
                AddExportItem(ctx, items, layer, kind, name + " points", shapetype::kPoint, kObjectParameters,
                              objectKind);
            } else {
                // Without a separate points item, the name such an item would have had is kept.
                // RemoveFormerPointSets uses it to find a set that an earlier export may have left
                // when the layer still was mixed.
                items.back().formerPointsLabel = name + " points";
            }
            return true;
        }
        case vlm::kGridLayer: {
            const std::int32_t cells = VlmGetObjectCount(ctx, layer, vlm::kCell);
            if (cells <= 0) return false;
            objects += cells;
            AddExportItem(ctx, items, layer, kind, name, shapetype::kPolygon, kCellParameters, vlm::kCell);
            return true;
        }
        case vlm::kDataLayer: {
            const std::int32_t points = VlmGetObjectCount(ctx, layer, vlm::kDataPoint);
            if (points <= 0) return false;
            objects += points;
            AddExportItem(ctx, items, layer, kind, name, shapetype::kPoint, kObjectParameters, vlm::kDataPoint);
            return true;
        }
        case vlm::kGroupLayer: {
            // A group still at the end of the list when the next one comes has received no items,
            // so it is dropped. The last group of a project has no successor to do this and is
            // handled in RunShapefileExport.
            if (!items.empty() && items.back().IsGroup()) items.pop_back();
            LayerExportItem group;
            group.label = name;
            group.layer = layer;
            group.layerKind = kind;
            items.push_back(std::move(group));
            // A group heading alone is no content: a project of groups and empty layers must still
            // report that there is nothing to export.
            return false;
        }
        default:
            return false;
    }
}

SelectionState ListState(const std::vector<LayerExportItem>& items) { return ListState(items, 0, items.size()); }

// Sums up the items from first up to but not including last; a last beyond the end of the list is
// harmless. Groups have no say. An item in state kSome clears both flags, so the result is kSome
// as well.
SelectionState ListState(const std::vector<LayerExportItem>& items, std::size_t first, std::size_t last) {
    bool allNone = true;
    bool allAll = true;
    for (std::size_t i = first; i < last && i < items.size(); ++i) {
        const LayerExportItem& item = items[i];
        if (item.IsGroup()) continue;
        allNone = allNone && item.state == SelectionState::kNone;
        allAll = allAll && item.state == SelectionState::kAll;
    }
    // The order counts for a range without items or with groups only: both flags are still true
    // there, and the answer has to be kNone, not kAll.
    if (allNone) return SelectionState::kNone;
    if (allAll) return SelectionState::kAll;
    return SelectionState::kSome;
}

// Stands in for the dialog when there is none. An item without parameters is set to kAll too,
// since the export loop goes by the state and not by the parameter flags.
void MarkEverything(std::vector<LayerExportItem>& items) {
    for (LayerExportItem& item : items) {
        if (item.IsGroup()) continue;
        for (ExportParameter& p : item.parameters) p.selected = 1;
        item.state = SelectionState::kAll;
    }
}

// Turns the flags back into host indexes. Flag k belongs to the k-th parameter that fits the mask,
// so the mask must be the one the item was built with. With mask 16, types 16, 32, 48 and flags 0,
// 1, index 0 takes the first flag, index 1 is passed over and index 2 takes the second: the result
// is {2}.
std::vector<std::int16_t> ChosenParameters(APIEHostContext* ctx, VlmHandle layer, std::int32_t parameterMask,
                                           const std::vector<std::uint8_t>& selection) {
    std::vector<std::int16_t> chosen;
    std::size_t flag = 0;
    // Stops as soon as the flags are used up. The upper limit is there because the indexes are
    // handed to the host as 16-bit numbers, which the cast below must not overflow.
    for (std::int32_t i = 0; flag < selection.size() && i <= INT16_MAX; ++i) {
        std::int32_t type = 0;
        if (VlmGetParameterProperty(ctx, i, layer, "PARAMTYPE", kVLMInteger, &type) == 0) break;
        if ((type & parameterMask) == 0) continue;
        if (selection[flag++] != 0) chosen.push_back(static_cast<std::int16_t>(i));
    }
    return chosen;
}

// Fills the table with one field for each chosen parameter and one row for each object the filter
// lets through, in the host's order. It returns false when the host does not give a name, a type
// or an object, or when the table refuses a field; the table is then only partly filled and must
// not be written.
bool WriteDbfTable(APIEHostContext* ctx, VlmHandle layer, std::int32_t parameterMask,
                   const std::vector<std::uint8_t>& selection, std::int32_t objectKind,
                   const std::vector<std::uint8_t>* filter, DbfTable& table, std::vector<std::string>* notes) {
    const std::vector<std::int16_t> chosen = ChosenParameters(ctx, layer, parameterMask, selection);
    std::vector<std::int32_t> types;
    for (const std::int16_t i : chosen) {
        std::string name;
        std::int32_t type = 0;
        if (!VlmGetParameterText(ctx, i, layer, "NAME", name)) return false;
        if (VlmGetParameterProperty(ctx, i, layer, "TYPE", kVLMInteger, &type) == 0) return false;
        if (!table.AddField(name, type)) return false;
        types.push_back(type);
    }
    // With nothing chosen the table would have no field at all, so it gets an id field and a row
    // for each record.
    const bool idOnly = chosen.empty();
    if (idOnly) table.AddIdField();

    const std::int32_t n = VlmGetObjectCount(ctx, layer, objectKind);
    const std::size_t fields = chosen.size();
    // Numbers and logical values are asked for as reals: a value the
    // object does not have (not available) comes back as NaN and is
    // written as NULL.
    std::vector<std::int32_t> asked(fields);
    for (std::size_t j = 0; j < fields; ++j) asked[j] = types[j] == kVLMString ? kVLMString : kVLMReal;
    std::vector<double> reals(fields);
    std::vector<char*> texts(fields);
    std::vector<void*> outs(fields);
    for (std::size_t j = 0; j < fields; ++j) {
        // These addresses are taken once and serve every object, so reals and texts must not be
        // resized from here on.
        outs[j] = asked[j] == kVLMString ? static_cast<void*>(&texts[j]) : static_cast<void*>(&reals[j]);
    }
    // Numbers that are no finite numbers (a failed evaluation, an infinity)
    // go out as NULL as well, and are named: record, field and the value.
    std::vector<std::string> notFinite;
    std::int64_t row = 0;
    for (std::int32_t k = 0; k < n; ++k) {
        VlmYield(ctx);
        // No filter and an empty one both mean that every object has a record. With a filter, an
        // object beyond its end counts as left out.
        const bool included = filter == nullptr || filter->empty() ||
                              (static_cast<std::size_t>(k) < filter->size() && (*filter)[static_cast<std::size_t>(k)] != 0);
        if (idOnly) {
            if (included) table.AppendIdRow();
            continue;
        }
        VlmHandle object = VlmGetObject(ctx, layer, objectKind, k);
        if (object == nullptr) return false;
        if (!included) continue;
        // Counts the rows written, from 1, so that a note names the record a person will find in
        // the table and not the host's object. With the filter 0, 1, 1 the third object is record
        // 2.
        ++row;
        // Both are cleared for each object: a text pointer left from the object before would be
        // freed a second time if the host did not set it again.
        std::fill(reals.begin(), reals.end(), 0.0);
        std::fill(texts.begin(), texts.end(), nullptr);
        VlmGetObjectValues(ctx, layer, objectKind, object, static_cast<std::int32_t>(fields), asked.data(),
                           chosen.data(), outs.data());
        for (std::size_t j = 0; j < fields; ++j) {
            if (types[j] == kVLMString) {
                // A missing text is written as an empty one. An array the host did deliver is
                // given back here, one for each field and object.
                table.AppendValue(j, texts[j] != nullptr ? texts[j] : "");
                if (texts[j] != nullptr) VlmFreeArray(ctx, texts[j]);
            } else if (!std::isfinite(reals[j])) {
                // Not available and failed look alike as reals, since both are NaN. The host is
                // therefore asked again for the value as text: "$N/A" is an ordinary gap and stays
                // unmentioned, anything else goes into the note.
                table.AppendNull(j);
                std::string shown = ValueText(ctx, layer, objectKind, object, chosen[j]);
                if (shown.empty()) shown = NonFiniteText(reals[j]);
                if (!IsNotAvailableText(shown)) {
                    notFinite.push_back("record " + std::to_string(row) + ", field " + table.Fields()[j].name + " (" +
                                        shown + ")");
                }
            } else if (types[j] == kVLMReal) {
                table.AppendValue(j, &reals[j]);
            } else {
                // The host's integers and logical values are whole numbers.
                const double limited = std::clamp(reals[j], static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX));
                const auto whole = static_cast<std::int32_t>(limited);
                table.AppendValue(j, &whole);
            }
        }
    }
    table.SizeFields();
    if (notes != nullptr && !notFinite.empty()) {
        const bool one = notFinite.size() == 1;
        notes->push_back(std::to_string(notFinite.size()) + (one ? " value is" : " values are") +
                         " no finite number, which a table cannot hold, and " + (one ? "was" : "were") +
                         " written as NULL: " + NamedList(notFinite, kNamedObjects, "; ") + ".");
    }
    return true;
}

namespace {

// Eight numbers are four points, the smallest ring there is: a triangle with its first point
// repeated, such as (0,0) (1,0) (1,1) (0,0). The size is tested first, which also keeps n - 2 and
// n - 1 valid for an empty list.
bool IsClosedRing(const std::vector<double>& xy) {
    const std::size_t n = xy.size();
    return n >= 8 && xy[0] == xy[n - 2] && xy[1] == xy[n - 1];
}

// How the closed objects of a polygon item nest into records: a domain's
// islands are holes only (as the mesh takes them), unless its contours may
// cross, where none is an island; picture polygons alternate.
polygonrecords::Nesting NestingOf(APIEHostContext* ctx, VlmHandle layer, std::int32_t objectKind) {
    if (objectKind == vlm::kPictureObject) return polygonrecords::Nesting::kAlternate;
    // Only a domain layer is asked whether its contours may cross; contours of other layers are
    // taken as outlines without a question.
    if (VlmGetLayerType(ctx, layer) != vlm::kDomainLayer) return polygonrecords::Nesting::kEveryOutline;
    std::int32_t crossing = 0;
    // If the property cannot be read, the contours count as not crossing and the domain's islands
    // are nested as holes.
    if (VlmGetLayerProperty(ctx, layer, "ALLOW INTERSECTION", kVLMInteger, &crossing) == 0) crossing = 0;
    return crossing != 0 ? polygonrecords::Nesting::kEveryOutline : polygonrecords::Nesting::kAlternate;
}

// The records of a polygon item of contours or picture polygons: the
// closed ones as the layer lays out its values (polygonrecords), the
// others one record each.  An object that lies exactly on an earlier one's
// outline writes none, and `notes` says so.
SetResult CollectPolygonRecords(APIEHostContext* ctx, VlmHandle layer, std::int32_t objectKind, ShapeWriter& writer,
                                std::vector<std::uint8_t>& filter, std::int64_t progress,
                                std::vector<std::string>* notes) {
    const std::int32_t n = VlmGetObjectCount(ctx, layer, objectKind);
    const auto count = static_cast<std::size_t>(std::max(n, 0));
    // Both lists are indexed by the host's object number. rings[k] stays empty for an object that
    // is no closed ring, so the indexes in the layout mean the same objects as those in the host.
    std::vector<std::vector<double>> points(count);
    std::vector<std::vector<double>> rings(count);
    for (std::int32_t i = 0; i < n; ++i) {
        VlmYield(ctx);
        const auto k = static_cast<std::size_t>(i);
        VlmHandle object = VlmGetObject(ctx, layer, objectKind, i);
        if (object == nullptr) return SetResult::kFailed;
        const std::int32_t vertices = objectKind == vlm::kContour ? VlmGetContourVertexCount(ctx, layer, object)
                                                                  : VlmGetPictureVertexCount(ctx, layer, object);
        // A polygon item takes the objects of more than one vertex.
        if (vertices > 1) {
            ReadVertices(ctx, layer, objectKind, object, vertices, points[k]);
            Reverse(points[k]);
            if (IsClosedRing(points[k])) rings[k] = points[k];
        }
        const std::int64_t done = std::min<std::int64_t>(progress + i, INT32_MAX);
        // The first object already asks, as 0 % 64 is 0, and then every 64th does. The position is
        // limited to the 32-bit range the host's call takes.
        if (i % kProgressEvery == 0 && VlmProgressStep(ctx, static_cast<std::int32_t>(done)) == 0) {
            return SetResult::kCancelled;
        }
    }
    // The layout needs all rings at once, because which record a ring belongs to depends on the
    // others. Hence the two passes: read everything, then write.
    const polygonrecords::Layout layout = polygonrecords::Records(rings, NestingOf(ctx, layer, objectKind));
    filter.assign(count, 0);
    bool leftOut = false;
    std::vector<std::string> covered;
    for (std::size_t k = 0; k < count; ++k) {
        std::vector<std::vector<double>> record;
        // An object of several vertices that is no closed ring takes no part in the nesting and is
        // its own record. For the others the layout names the rings that record k consists of.
        if (rings[k].empty() && !points[k].empty()) record.push_back(points[k]);
        for (const std::size_t r : layout.records[k]) record.push_back(rings[r]);
        // Nothing is written for an object with fewer than two vertices or for one whose record
        // the layout leaves empty. Either way it must get no table row.
        if (record.empty()) {
            leftOut = true;
            const std::size_t on = layout.writtenAs[k];
            // Of these, only objects written as another one that has a record are named. Numbers
            // are shown from 1, so k = 4 on object 1 reads "5 on 2".
            if (on != k && !layout.records[on].empty()) {
                covered.push_back(std::to_string(k + 1) + " on " + std::to_string(on + 1));
            }
            continue;
        }
        // The flag and the record are set together: the n-th flag that is 1 stands for the n-th
        // record, and the table relies on it.
        filter[k] = 1;
        writer.AddPolygon(record);
    }
    // When every object has a record the filter is emptied, which WriteDbfTable reads as "all".
    if (!leftOut) filter.clear();
    if (notes != nullptr && !covered.empty()) {
        const bool one = covered.size() == 1;
        const char* object = objectKind == vlm::kContour ? (one ? "contour" : "contours")
                                                         : (one ? "picture polygon" : "picture polygons");
        notes->push_back(std::to_string(covered.size()) + " " + object + (one ? " has" : " have") +
                         " no record of " + (one ? "its" : "their") + " own: " + (one ? "it lies" : "each lies") +
                         " exactly on the outline of an earlier one, whose record holds that place (" +
                         NamedList(covered, kNamedObjects) + ").");
    }
    return SetResult::kWritten;
}

}  // namespace

// Adds the records of a layer's objects to the writer in the host's order. The filter ends up
// empty when each object gave a record, otherwise with one flag for each object. After kFailed or
// kCancelled the writer and the filter are incomplete and not to be used. `progress` is where this
// item starts on the common progress bar.
SetResult CollectShapeRecords(APIEHostContext* ctx, VlmHandle layer, std::int32_t objectKind, ShapeWriter& writer,
                              std::vector<std::uint8_t>& filter, std::int64_t progress,
                              std::vector<std::string>* notes) {
    if ((objectKind == vlm::kContour || objectKind == vlm::kPictureObject) &&
        writer.ShapeType() == shapetype::kPolygon) {
        return CollectPolygonRecords(ctx, layer, objectKind, writer, filter, progress, notes);
    }
    const std::int32_t n = VlmGetObjectCount(ctx, layer, objectKind);
    const std::int32_t type = writer.ShapeType();
    std::vector<double> xy;
    // Cells, elements, nodes and data points add no flags, because each of them gives a record;
    // the filter stays empty for them.
    filter.clear();
    bool leftOut = false;
    for (std::int32_t i = 0; i < n; ++i) {
        VlmYield(ctx);
        VlmHandle object = VlmGetObject(ctx, layer, objectKind, i);
        if (object == nullptr) return SetResult::kFailed;
        switch (objectKind) {
            case vlm::kContour:
            case vlm::kPictureObject: {
                const std::int32_t vertices = objectKind == vlm::kContour
                                                  ? VlmGetContourVertexCount(ctx, layer, object)
                                                  : VlmGetPictureVertexCount(ctx, layer, object);
                // A points item takes the one-vertex objects, a line or
                // polygon item the others (an object without vertices gives
                // no record).
                const bool taken = type == shapetype::kPoint ? vertices == 1 : vertices > 1;
                filter.push_back(taken ? 1 : 0);
                if (!taken) {
                    leftOut = true;
                    // This leaves the switch, not the loop: the progress step below still runs for
                    // an object that is left out.
                    break;
                }
                ReadVertices(ctx, layer, objectKind, object, vertices, xy);
                // A line keeps its direction (a river's flow): only the
                // rings of a polygon item take the format's turn.
                if (type == shapetype::kPoint) {
                    writer.AddPoint(xy[0], xy[1]);
                } else {
                    writer.AddPart(xy.data(), vertices);
                }
                break;
            }
            case vlm::kCell: {
                double x[4] = {};
                double y[4] = {};
                VlmGetCellCorners(ctx, layer, object, x, y);
                // The four corners are taken from the last to the first and corner 3 is repeated
                // to close the ring, which makes five points.
                const double ring[10] = {x[3], y[3], x[2], y[2], x[1], y[1], x[0], y[0], x[3], y[3]};
                writer.AddPart(ring, 5);
                break;
            }
            case vlm::kElement: {
                // Each element's own node count: a mesh may mix triangles and
                // quadrilaterals.
                const std::int32_t m = VlmGetElementNodeCount(ctx, layer, object);
                // Without a node there is no first point with which to close the ring.
                if (m < 1) return SetResult::kFailed;
                // One point more than the element has nodes, for the closing one. The buffer gets
                // its full size before the loop because the loop hands out addresses into it.
                xy.resize(2 * static_cast<std::size_t>(m + 1));
                for (std::int32_t j = 0; j < m; ++j) {
                    // The nodes are read backwards: with m = 3 the points are nodes 2, 1, 0, and
                    // the lines after the loop add node 2 again.
                    VlmGetElementNode(ctx, layer, object, m - 1 - j, &xy[2 * j], &xy[2 * j + 1]);
                }
                xy[2 * m] = xy[0];
                xy[2 * m + 1] = xy[1];
                writer.AddPart(xy.data(), m + 1);
                break;
            }
            case vlm::kNode: {
                double x = 0.0, y = 0.0;
                VlmGetNodePosition(ctx, layer, object, &x, &y);
                writer.AddPoint(x, y);
                break;
            }
            case vlm::kDataPoint: {
                double x = 0.0, y = 0.0;
                VlmGetDataPoint(ctx, layer, object, &x, &y);
                writer.AddPoint(x, y);
                break;
            }
            // This is reached only when the layer has objects; with none, an unknown kind would
            // pass as written. WriteShapefileSet therefore checks the kind before it comes here.
            default:
                return SetResult::kFailed;
        }
        const std::int64_t done = std::min<std::int64_t>(progress + i, INT32_MAX);
        if (i % kProgressEvery == 0 && VlmProgressStep(ctx, static_cast<std::int32_t>(done)) == 0) {
            return SetResult::kCancelled;
        }
    }
    if (!leftOut) filter.clear();
    return SetResult::kWritten;
}

const char* const kProjectionTag = "PRJ";

// Looks for an executable named arcview or ArcView in the folders of PATH, in order. The answer is
// false when PATH is not set.
bool ArcViewCanRun() {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return false;
    const std::string folders = path;
    // The limit includes the size itself so that an empty entry at the end is seen. For "/bin:"
    // the second turn starts at 5, finds an empty folder and looks in ".", since an empty entry of
    // PATH means the current folder.
    for (std::size_t from = 0; from <= folders.size();) {
        const std::size_t colon = std::min(folders.find(':', from), folders.size());
        const std::string folder = folders.substr(from, colon - from);
        for (const char* program : {"arcview", "ArcView"}) {
            const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + program;
            if (::access(candidate.c_str(), X_OK) == 0) return true;
        }
        from = colon + 1;
    }
    return false;
}

namespace {

void Status(APIEHostContext* ctx, const std::string& path, const char* ext) {
    const std::string text = "Writing \"" + setnames::FileNameOf(path) + ext + "\"";
    VlmSetStatusText(ctx, text.c_str());
}

// Writes text as a member of the set; false when it failed.
bool WriteTextMember(SetFiles& files, const char* extension, const std::string& text) {
    ShapeStream* stream = files.Open(extension);
    if (stream == nullptr) return false;
    stream->WriteBytes(text.data(), text.size());
    return files.Close(stream);
}

// Whether a layer of the project other than `own` exports a set of that
// name: such a set is that layer's, whatever this export wrote.
bool AnotherLayersSet(APIEHostContext* ctx, VlmHandle own, const std::string& name) {
    const std::int32_t n = VlmGetLayerCount(ctx);
    for (std::int32_t i = 0; i < n; ++i) {
        const VlmHandle layer = VlmGetLayer(ctx, i);
        if (layer == nullptr || layer == own) continue;
        std::string label;
        VlmGetLayerText(ctx, layer, "Name", label);
        // These are the endings BuildLayerExportItems gives its labels. All are tried for every
        // layer, whatever its kind, so a name can be held to be taken that the layer would not
        // write. The error is on the side of keeping files.
        for (const char* suffix : {"", " nodes", " elements", " points"}) {
            if (strcasecmp(setnames::SafeSetName(label + suffix).c_str(), name.c_str()) == 0) return true;
        }
    }
    return false;
}

// The sets of points that earlier exports wrote beside the sets of layers
// that have no objects of one vertex now: each is removed whole, or left
// whole and named, unless this export or another layer writes a set of its
// name.  A layer's points item that was not chosen leaves its old set as
// it was, named, so that nobody takes it for this export's.  What was
// done, for the person; empty when there was no such set.
std::string RemoveFormerPointSets(APIEHostContext* ctx, const std::string& folder,
                                  const std::vector<LayerExportItem>& items,
                                  const std::vector<const LayerExportItem*>& written,
                                  const std::vector<std::string>& used) {
    std::string notes;
    // A set of that name that this export wrote, or that another layer
    // writes, is no former points set of the item's layer.
    auto isUsed = [&](const std::string& name, VlmHandle own) {
        return std::any_of(used.begin(), used.end(),
                           [&](const std::string& u) { return strcasecmp(u.c_str(), name.c_str()) == 0; }) ||
               AnotherLayersSet(ctx, own, name);
    };
    for (const LayerExportItem* item : written) {
        // No former label means either that the layer now has a points item of its own or that it
        // is of a kind without one. The search below tells them apart by layer and label.
        if (item->formerPointsLabel.empty()) {
            const std::string label = item->label + " points";
            const auto points = std::find_if(items.begin(), items.end(), [&](const LayerExportItem& other) {
                return other.layer == item->layer && other.label == label && !other.IsGroup();
            });
            // A points item that was chosen has just been dealt with by the export loop; only one
            // left unticked can have an old set to mention.
            if (points == items.end() || points->state != SelectionState::kNone) continue;
            const std::string name = setnames::SafeSetName(label);
            if (isUsed(name, item->layer) || !SetFiles(folder + "/" + name).HasOtherMembers()) continue;
            notes += (notes.empty() ? "" : "\n") + std::string("The set \"") + name +
                     "\" of an earlier export was left as it was: \"" + label + "\" was not chosen for this export.";
            continue;
        }
        const std::string name = setnames::SafeSetName(item->formerPointsLabel);
        if (isUsed(name, item->layer)) continue;
        // No member is opened in this set, so committing it leaves no files of that name: the old
        // set goes as a whole. HasOtherMembers is asked first, so that nothing is said about a set
        // that does not exist.
        SetFiles former(folder + "/" + name);
        if (!former.HasOtherMembers()) continue;
        const std::string set = "The set \"" + name + "\" of an earlier export ";
        // A layer of points only writes them to its own set now.
        const std::string layer = item->shapeType == shapetype::kPoint
                                      ? "the points of the layer \"" + item->label + "\" are in the set \"" +
                                            item->setName + "\" now."
                                      : "the layer \"" + item->label + "\" has no points now.";
        std::string note = former.Commit() ? set + "was removed: " + layer
                                           : set + "was left, although " + layer + " " + former.Failure();
        for (const std::string& putBack : former.Notes()) note += " " + putBack;
        notes += (notes.empty() ? "" : "\n") + note;
    }
    return notes;
}

}  // namespace

// Writes one item as a complete set under `path`, which has no extension. The item is changed on
// the way: notes, extent and filter are those of this run. `progress` moves on by the number of
// objects, and `failure` is filled for kFailed but not for kCancelled; both may be null.
// item.savedSelection must have been set before.
SetResult WriteShapefileSet(APIEHostContext* ctx, const std::string& path, LayerExportItem& item,
                            std::int64_t* progress, std::string* failure) {
    auto fail = [&](const std::string& why) {
        if (failure != nullptr) *failure = why;
        return SetResult::kFailed;
    };
    if (!IsOneOf(item.objectKind, {vlm::kContour, vlm::kCell, vlm::kElement, vlm::kNode, vlm::kPictureObject,
                                   vlm::kDataPoint})) {
        return fail("The objects of \"" + item.label + "\" cannot be written as a shapefile.");
    }
    Status(ctx, path, ".shp");
    ShapeWriter writer(item.shapeType);
    std::vector<std::uint8_t> filter;
    item.notes.clear();
    const SetResult collected = CollectShapeRecords(ctx, item.layer, item.objectKind, writer, filter,
                                                    progress != nullptr ? *progress : 0, &item.notes);
    if (collected == SetResult::kCancelled) return collected;
    if (collected != SetResult::kWritten) return fail("The layer of \"" + item.label + "\" did not give its objects.");
    // Moves on by the objects visited, not by the records written, because the steps within an
    // item count objects too. The next item then starts where this one ended.
    if (progress != nullptr) *progress += VlmGetObjectCount(ctx, item.layer, item.objectKind);
    item.extent = writer.TotalExtent();
    item.objectFilter = filter;

    // Created only after the shapes are collected, so a cancelled or failed collection has not
    // touched the folder.
    SetFiles files(path);
    // What putting back an export cut short did to a link is said, whether
    // this set is written or not.
    const auto failed = [&] {
        std::string why = files.Failure();
        for (const std::string& note : files.Notes()) why += " " + note;
        return fail(why);
    };
    ShapeStream* main = files.Open(".shp");
    if (main != nullptr) writer.WriteMain(*main);
    // Both results count: the stream may not open, or it may open and fail by the time it is
    // closed.
    if (main == nullptr || !files.Close(main)) return failed();

    Status(ctx, path, ".dbf");
    DbfTable table;
    // The table is filled before the .dbf is opened, since its header comes first in the file and
    // holds the number of records.
    if (!WriteDbfTable(ctx, item.layer, item.parameterMask, item.savedSelection, item.objectKind,
                       item.objectFilter.empty() ? nullptr : &item.objectFilter, table, &item.notes)) {
        return fail("The layer of \"" + item.label + "\" did not give the values of its objects.");
    }
    ShapeStream* dbf = files.Open(".dbf");
    if (dbf != nullptr) {
        int year = 0, month = 0, day = 0;
        LocalDate(year, month, day);
        table.WriteHeader(*dbf, year, month, day);
        table.WriteRecords(*dbf);
    }
    if (dbf == nullptr || !files.Close(dbf)) return failed();

    Status(ctx, path, ".shx");
    VlmYield(ctx);
    ShapeStream* index = files.Open(".shx");
    // The index comes from the same writer as the main file, whose offsets it has to match.
    if (index != nullptr) writer.WriteIndex(*index);
    if (index == nullptr || !files.Close(index)) return failed();

    // The texts are UTF-8, and the projection of an imported set goes out
    // with its layer.
    if (!WriteTextMember(files, ".cpg", "UTF-8")) return failed();
    std::string projection;
    // The key asked for is "TAG PRJ". A layer that has no such text, or an empty one, gets no
    // .prj, and that is no failure.
    const std::string key = std::string("TAG ") + kProjectionTag;
    if (VlmGetLayerText(ctx, item.layer, key.c_str(), projection) && !projection.empty() &&
        !WriteTextMember(files, ".prj", projection)) {
        return failed();
    }
    // Comes last, after every member was closed without error. The returns above skip it, so an
    // incomplete set is not put in place.
    if (!files.Commit()) return failed();
    item.notes.insert(item.notes.end(), files.Notes().begin(), files.Notes().end());
    return SetResult::kWritten;
}

// Runs a whole export: of one layer, or of the entire project when layer is null. Without a dialog
// everything is exported, but no project file is written and no program started. It returns early,
// with nothing written, when there is no content, the dialog is declined, nothing is chosen or no
// file name is given.
void RunShapefileExport(APIEHostContext* ctx, VlmHandle layer, const ExportDialogRunner& dialog) {
    ExportSettings settings;
    // Nothing to run ArcView with: its box starts unticked.
    settings.runArcView = ArcViewCanRun();
    std::string project;
    VlmGetProjectText(ctx, "ProjectName", project);
    settings.projectName = setnames::WithoutExtension(project, ".lwb");
    // A project never saved has no name yet: the program calls it so.
    if (settings.projectName.empty()) settings.projectName = kUnsavedProjectName;

    std::int64_t objects = 0;
    bool content = false;
    if (layer != nullptr) {
        content = BuildLayerExportItems(ctx, layer, settings.items, objects);
    } else {
        const std::int32_t n = VlmGetLayerCount(ctx);
        for (std::int32_t i = 0; i < n; ++i) {
            if (VlmHandle each = VlmGetLayer(ctx, i)) {
                // The call has to stand on the left of ||. The other way round, the first layer
                // with content would make content true and the remaining layers would never be
                // asked for their items.
                content = BuildLayerExportItems(ctx, each, settings.items, objects) || content;
            }
        }
    }
    // Drops a group heading that no item followed.
    if (!settings.items.empty() && settings.items.back().IsGroup()) settings.items.pop_back();
    if (!content) {
        VlmMessage(ctx, kNothingToExport);
        return;
    }
    if (dialog) {
        if (!dialog(ctx, settings)) return;
    } else {
        MarkEverything(settings.items);
        settings.createApr = settings.runArcView = settings.createAep = settings.runArcExplorer = false;
    }
    if (ListState(settings.items) == SelectionState::kNone) return;

    char buffer[512] = {};
    if (VlmChooseFile(ctx, "Choose project file name:", nullptr, settings.projectName.c_str(), 1, buffer,
                      sizeof buffer, "*.APR", "Project files (*.APR)", vlm::kFileTypeText) == 0) {
        return;
    }
    // The chosen name serves the project files only. From it the sets take just the folder; their
    // own names come from the item labels.
    const std::string chosen = setnames::WithoutExtension(buffer, ".APR");
    const std::string folder = setnames::FolderOf(chosen);

    const auto itemCount = static_cast<std::int64_t>(settings.items.size());
    // The objects count twice because a layer with lines and points is gone through once for each
    // of its two items: 100 contours move the progress by 200.
    const std::int64_t maximum = std::min<std::int64_t>(itemCount + 2 * objects, INT32_MAX);
    VlmProgressBegin(ctx, 0, static_cast<std::int32_t>(maximum), "Exporting Project");
    for (const LayerExportItem& item : settings.items) {
        if (!item.IsGroup() && item.state != SelectionState::kNone) VlmAnnounceExportLayer(ctx, item.layer);
    }
    std::vector<std::string> used;
    std::int64_t progress = 0;
    std::string failure;  // empty while every set is written
    std::vector<const LayerExportItem*> written;
    for (LayerExportItem& item : settings.items) {
        if (item.IsGroup() || item.state == SelectionState::kNone) continue;
        item.savedState = item.state;
        // Saved in the order of item.parameters, which is the order ChosenParameters expects.
        item.savedSelection.clear();
        for (const ExportParameter& p : item.parameters) item.savedSelection.push_back(p.selected);
        // `used` carries the names from item to item, so two layers of the same name get different
        // sets. RemoveFormerPointSets reads it afterwards to keep this export's own sets.
        const std::string name = setnames::UniqueSetName(setnames::SafeSetName(item.label), used);
        item.setName = name;
        const SetResult result = WriteShapefileSet(ctx, folder + "/" + name, item, &progress, &failure);
        // A break by the person leaves failure empty and is not reported as an error; the sets
        // finished before it remain.
        if (result == SetResult::kCancelled) break;
        if (result == SetResult::kFailed) {
            failure = "\"" + item.label + "\" was not exported. " + failure;
            break;
        }
        // The pointers stay valid because settings.items is not changed in size after this.
        written.push_back(&item);
    }
    std::string notes;
    // What writing each set had to say, about its layer.
    for (const LayerExportItem* item : written) {
        for (const std::string& note : item->notes) {
            notes += (notes.empty() ? "" : "\n") + std::string("\"") + item->label + "\": " + note;
        }
    }
    // Must follow the loop: before its end it is not known which names this export uses, and an
    // item that was not written must not cost the layer its old points set.
    const std::string former = RemoveFormerPointSets(ctx, folder, settings.items, written, used);
    if (!former.empty()) notes += (notes.empty() ? "" : "\n") + former;

    // The project files beside the sets; blanks in the file name become "_".
    std::string projectPath = chosen;
    std::string unwritten;  // the project files that could not be written
    const auto tellUnwritten = [&](const char* extension) {
        unwritten += std::string(unwritten.empty() ? "" : "\n") + "The project file \"" + projectPath + extension +
                     "\" could not be written; an old one of that name is as it was.";
    };
    bool aprWritten = false;
    bool aepWritten = false;
    if (settings.createApr) {
        const std::size_t slash = projectPath.rfind('/');
        const std::size_t from = slash == std::string::npos ? 0 : slash + 1;
        // Only the file name is changed, as the folder exists under its own name. "/my maps/road
        // net" becomes "/my maps/road_net", and the blank found afterwards can only be one in the
        // folder, which the notice is about. The changed name then holds for the .aep as well.
        std::replace(projectPath.begin() + static_cast<std::ptrdiff_t>(from), projectPath.end(), ' ', '_');
        if (projectPath.find(' ') != std::string::npos) ALRTW_Process(ALRTW_DefInfoAlrtW, kBlankInProjectFolder);
        aprWritten = arcproject::WriteArcViewProject(projectPath, settings.items);
        if (!aprWritten) tellUnwritten(".apr");
    }
    if (settings.createAep) {
        aepWritten = arcproject::WriteArcExplorerProject(projectPath, settings.items);
        if (!aepWritten) tellUnwritten(".aep");
    }
    VlmProgressEnd(ctx);
    // The person is told which set failed and why; the sets written before
    // it stay, and an old set of its name stays as it was.
    std::string told = failure;
    // Failure, notes and unwritten project files share one message, with a blank line between the
    // parts that are not empty.
    for (const std::string& part : {notes, unwritten}) {
        if (!part.empty()) told += (told.empty() ? "" : "\n\n") + part;
    }
    if (!told.empty()) VlmMessage(ctx, told.c_str());
    const auto run = [&](bool wanted, const char* extension) {
        const std::string file = projectPath + extension;
        if (wanted) OpenOrTell(ctx, file, "The project file \"" + file + "\" could not be opened.");
    };
    // A project file is opened when it was written just now, or when none was to be created and
    // the person wants the existing one. If writing it failed, an old file is not opened in its
    // place.
    run(settings.runArcView && (aprWritten || !settings.createApr), ".apr");
    run(settings.runArcExplorer && (aepWritten || !settings.createAep), ".aep");
}

// The entry for callers that cannot take an exception: whatever the export throws ends here as a
// message. `what` is the noun for the sentence, as in "The " + what + " was not exported".
void RunShapefileExportReporting(APIEHostContext* ctx, VlmHandle layer, const char* what,
                                 const ExportDialogRunner& dialog) {
    try {
        RunShapefileExport(ctx, layer, dialog);
    } catch (const std::bad_alloc&) {
        VlmMessage(ctx, (std::string("Not enough memory to export the ") + what + ".").c_str());
    } catch (const std::exception& failure) {
        VlmMessage(ctx, (std::string("The ") + what + " was not exported: " + failure.what()).c_str());
    } catch (...) {
        VlmMessage(ctx, (std::string("The ") + what + " was not exported: an unknown failure stopped it.").c_str());
    }
}
