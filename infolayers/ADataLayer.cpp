/*
 * Puts a data container behind the general layer interface: values, bounds, hits, table cells and
 * plug-in calls go to fContainer, with a fallback for a layer that has none. New data comes from a
 * plug-in set, an import or a stream, and the container, topology, parameters and source text have
 * to stay in step. The plug-in setters and SetContainer clear the topology before a container
 * hands it new points. An import lets the reader work on copies of the parameters and keeps the
 * replaced state in a record, which undo and redo swap with the layer's.
 */
#include "infolayers/ADataLayer.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <filesystem>
#include <span>

#include "document/functions/ALayerStrMapFunCx.h"
#include "document/layers/LayerKinds.h"
#include "document/layers/ATransformRecord.h"
#include "document/layers/XPlugInObjects.h"
#include "expression/AEvaluateContext.h"
#include "expression/AExpression.h"
#include "expression/ExpressionValues.h"
#include "framework/AWindow.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/ADataHandlerManager.h"
#include "framework/base/AVersion.h"
#include "framework/base/XProgress.h"
#include "geometry/ATopologyHandler.h"
#include "infolayers/ADataImportInfo.h"
#include "infolayers/ADataImportRecord.h"
#include "document/layers/AParameterInfo.h"
#include "document/layers/ParametersInfoBlock.h"
#include "document/layers/ALayerInfo.h"
#include "infolayers/ADataLayerFunCx.h"
#include "infolayers/AGridedDataCont.h"
#include "infolayers/AScatteredDataCont.h"
#include "infolayers/Commands.h"
#include "kit/core/err.h"

namespace {

// How many of the plug-in's value arrays are there: a null list or a null
// array ends them.
std::int32_t ArraysGiven(const double* const* values, std::int32_t count) {
    // Counting stops at the first gap, so every array below the answer is there: a list of array,
    // null, array with a count of 3 gives 1. A negative count gives 0.
    std::int32_t given = 0;
    while (values != nullptr && given < count && values[given] != nullptr) ++given;
    return given;
}

ALayer* MakeDataLayer(ACommandHandler* nextHandler, ALayer* parent, const std::string& typeName,
                      ALayerManager* manager) {
    return new ADataLayer(nextHandler, parent, ALocalPoint{}, typeName, manager);
}

// Runs during static initialization and registers the class twice, by type name for new layers and
// by stream tag for stored ones. The record is static because its address is handed over and has
// to stay valid.
const bool gRegistered = [] {
    static ALayerTypeInfo record = layerkind::WithClass(layerkind::Data(), &MakeDataLayer, nullptr,
                             {.overlaySource = &layerrole::Of<ADataLayer, XOverlaySource>,
                              .plugInObjects = &layerrole::Of<ADataLayer, XLayerPlugInObjects>,
                              .coloring = &layerrole::Of<ADataLayer, XLayerColoring>,
                              .valuesWindow = &layerrole::Of<ADataLayer, XValuesTable>,
                              .storedData = &layerrole::Of<ADataLayer, XStoredData>},
                             {{cmd::kReadFromLayer}, {cmd::kDataPointsWindow}, {cmd::kDataInformation},
                              {cmd::kPointSizeMenu}},
                             {{cmd::kDataPointsWindow, 0}});
    RegisterLayerType("Data", &record);
    RegisterStreamFactory([]() -> XSaveable* { return static_cast<XSaveable*>(new ADataLayer()); },
                          AStreamTag("DtLa"));
    return true;
}();

std::string FormatValue(ADataHandler* handler, const GeneralValue& value) {
    // A special value has no number to format, and without a handler nothing can format one; both
    // take the special-value text.
    if (value.IsSpecial() || handler == nullptr) return ADataHandler::SpecialValueText(value);
    GeneralValue text;
    handler->Format(value, text, nullptr, nullptr);
    return expr::TextOf(text);
}

std::string RealText(double value) { return FormatValue(ADataHandlerManager::FindByName("Real"), GeneralValue::Real(value)); }

// The plug-in's parameter names: count texts, or none.
std::vector<std::string> NamesOf(const void* words, std::int32_t count) {
    std::vector<std::string> names;
    const auto* texts = static_cast<const char* const*>(words);
    // A null text becomes an empty name, which keeps name k beside value array k.
    for (std::int32_t i = 0; i < count && texts != nullptr; ++i) names.emplace_back(texts[i] != nullptr ? texts[i] : "");
    return names;
}

template <class T>
const T* Address(const VLMArg& word) {
    // The word carries no type, so T has to be the type that the word lists above the plug-in
    // functions give for this position.
    return static_cast<const T*>(word.p);
}

std::int32_t Integer(const VLMArg& word) { return static_cast<std::int32_t>(word.i); }

}  // namespace

// --- Construction ---

ADataLayer* ADataLayer::Of(ALayer* layer) { return dynamic_cast<ADataLayer*>(layer); }

ADataLayer::ADataLayer(ACommandHandler* nextHandler, AView* superView, ALocalPoint origin,
                       const std::string& typeName, ALayerManager* manager)
    : ALayer(nextHandler, superView, origin, typeName, manager) {
    InitDataLayer();
    AddFunctionContext(new ALayerStrMapFunCx(this));
    AddFunctionContext(new ADataLayerFunCx(this));
}

// Used by the stream factory; Read then supplies the container, the topology, the source text and
// the point size.
ADataLayer::ADataLayer() { InitDataLayer(); }

void ADataLayer::InitDataLayer() {
    // Export, copy and import; the colour scale.
    SetCapabilities(1, 1, 1, 1, 0);
    SetColoringAvailable(1);
    SetSelectionData(1);
}

ADataLayer::~ADataLayer() = default;

// --- Stream ---

void ADataLayer::Write(AStream& stream) {
    ALayer::Write(stream);
    // Read takes these fields in the same order. A further field needs a version test there, or
    // older streams would be read out of step.
    WriteObjectRef(stream, fContainer.get());
    stream.WriteString(fDataSource);
    stream.WriteInt(fPointSize);
    fWindow.Write(stream);
}

void ADataLayer::Read(AStream& stream) {
    ALayer::Read(stream);
    const int version = stream.GetVersion().DataVersion();
    ADataContainer* container = nullptr;
    ReadOwnedObjectRef(stream, container, [](ADataContainer* half) { delete half; });
    fContainer.reset(container);
    // Older streams carry a topology after the container, and it has to be read to reach the
    // fields behind it. Newer ones leave it out, and attaching the container in InheritManagers
    // fills it again.
    if (version < kFirstVersionWithoutTopology) {
        ATopologyHandler* topology = nullptr;
        ReadOwnedObjectRef(stream, topology, [](ATopologyHandler* half) { delete half; });
        fTopology.reset(topology);
    }
    if (!fTopology) {
        fTopology = std::make_unique<ATopologyHandler>();
    }
    if (version >= kFirstVersionWithSource) {
        stream.ReadString(fDataSource);
        stream.ReadInt(fPointSize);
    } else {
        // Streams from before these two fields get a fixed text and the medium point size.
        fDataSource = "Unknown";
        fPointSize = kMediumPoints;
    }
    fWindow.Read(stream, version, kFirstVersionWithWindowState);
}

AStreamTag ADataLayer::StreamTag() const { return AStreamTag("DtLa"); }

// --- The data ---

XTopologyHandler* ADataLayer::GetTopologyHandler() { return fTopology.get(); }

// Neither attaches the container nor touches the topology; the caller sees to both. The old
// container is deleted here unless the caller has moved it out first.
void ADataLayer::ReplaceContainer(std::unique_ptr<ADataContainer> container) {
    fContainer = std::move(container);
    // The cached screen positions belonged to the old container.
    fScreenCached = false;
    InvalidateAll();
}

// For a container that still has to be attached to this layer, as in SwapImport. Attaching hands
// the points to the topology, so the old vertices are cleared first. A null container leaves the
// layer without data.
void ADataLayer::SetContainer(std::unique_ptr<ADataContainer> container) {
    if (!fTopology) fTopology = std::make_unique<ATopologyHandler>();
    fTopology->Clear();
    ReplaceContainer(std::move(container));
    if (fContainer) fContainer->AttachToLayer(this);
}

// Also reports the change: as a removal for the text kNoData, as a replacement for any other.
// Callers therefore put the new container in place first and set the text last.
void ADataLayer::SetDataSource(const std::string& text) {
    fDataSource = text;
    Changed(text == kNoData ? kDataRemoved : kDataReplaced);
}

std::int32_t ADataLayer::CountDataParameters() const { return fContainer ? fContainer->CountParameters() : 0; }

// --- Plug-in data sets ---

void ADataLayer::SetScatteredData(std::int32_t count, const double* x, const double* y, std::int32_t parameterCount,
                                  const double* const* values, const std::vector<std::string>* names) {
    // The store reorders the coordinates: it works on copies.
    if (x == nullptr || y == nullptr) count = 0;
    parameterCount = ArraysGiven(values, parameterCount);
    // A missing coordinate array has made the count 0, so both ranges are empty and the null
    // pointer is not read. A negative count ends the same way.
    std::vector<double> xs(x, x + std::max(count, 0));
    std::vector<double> ys(y, y + std::max(count, 0));
    auto container = std::make_unique<AScatteredDataCont>();
    if (!fTopology) fTopology = std::make_unique<ATopologyHandler>();
    // Emptied before the new points are stored, or the vertices of the old data would stay beside
    // them.
    fTopology->Clear();
    container->SetScatteredData(this, static_cast<std::int32_t>(xs.size()), xs.data(), ys.data(),
                                std::max(parameterCount, 0), names, values, nullptr);
    ReplaceContainer(std::move(container));
    SetDataSource(kPlugInSource);
}

void ADataLayer::SetTriangulatedData(std::int32_t count, const double* x, const double* y, std::int32_t triangleCount,
                                     const std::int32_t* first, const std::int32_t* second,
                                     const std::int32_t* third, std::int32_t parameterCount,
                                     const double* const* values, const std::vector<std::string>* names) {
    // The corner test below uses this count, so missing coordinates also drop every triangle.
    count = x != nullptr && y != nullptr ? std::max(count, 0) : 0;
    parameterCount = ArraysGiven(values, parameterCount);
    if (first == nullptr || second == nullptr || third == nullptr) triangleCount = 0;
    // A corner outside the points would be stored as it is: such a
    // triangle is left out.
    std::vector<std::int32_t> a, b, c;
    for (std::int32_t t = 0; t < triangleCount; ++t) {
        const std::int32_t corners[3] = {first[t], second[t], third[t]};
        // Corners count from 0: with 4 points, corner 3 is the last valid one and corner 4 drops
        // the triangle.
        if (std::any_of(std::begin(corners), std::end(corners), [&](std::int32_t k) { return k < 0 || k >= count; })) {
            continue;
        }
        // The three lists grow together, so the same index in each belongs to one triangle.
        a.push_back(corners[0]);
        b.push_back(corners[1]);
        c.push_back(corners[2]);
    }
    auto container = std::make_unique<AScatteredDataCont>();
    if (!fTopology) fTopology = std::make_unique<ATopologyHandler>();
    fTopology->Clear();
    container->SetTriangulatedData(this, count, x, y, std::max(parameterCount, 0), names, values,
                                   static_cast<std::int32_t>(a.size()), a.data(), b.data(), c.data(), nullptr);
    ReplaceContainer(std::move(container));
    SetDataSource(kPlugInSource);
}

void ADataLayer::SetGriddedData(const ARealPoint& origin, double angle, std::int32_t columns, std::int32_t rows,
                                const double* columnOffsets, const double* rowOffsets, std::int32_t parameterCount,
                                const std::vector<std::string>* names, const double* const* values) {
    // Without both offset arrays the grid is empty, but the old container and source text are
    // still replaced.
    if (columnOffsets == nullptr || rowOffsets == nullptr) columns = rows = 0;
    parameterCount = ArraysGiven(values, parameterCount);
    auto container = std::make_unique<AGridedDataCont>();
    if (!fTopology) fTopology = std::make_unique<ATopologyHandler>();
    fTopology->Clear();
    container->SetGridFromArrays(this, origin, angle, columns, rows, columnOffsets, rowOffsets, parameterCount, names,
                                 values);
    ReplaceContainer(std::move(container));
    SetDataSource(kPlugInSource);
}

// Six words: count, x, y, parameter count, value arrays, names (or null).
void ADataLayer::SetPlugInScatteredData(const VLMArg* words) {
    const std::int32_t parameters = Integer(words[3]);
    // Built for the full count the plug-in gave, so there are at least as many names as value
    // arrays that SetScatteredData later counts. A null word is passed on as null, not as an empty
    // list.
    const std::vector<std::string> names = NamesOf(words[5].p, parameters);
    SetScatteredData(Integer(words[0]), Address<double>(words[1]), Address<double>(words[2]), parameters,
                     Address<const double*>(words[4]), words[5].p != nullptr ? &names : nullptr);
}

// Ten words: count, x, y, triangle count, the three corner arrays,
// parameter count, value arrays, names (or null).
void ADataLayer::FillPlugInScatteredData(const VLMArg* words) {
    const std::int32_t parameters = Integer(words[7]);
    const std::vector<std::string> names = NamesOf(words[9].p, parameters);
    SetTriangulatedData(Integer(words[0]), Address<double>(words[1]), Address<double>(words[2]), Integer(words[3]),
                        Address<std::int32_t>(words[4]), Address<std::int32_t>(words[5]),
                        Address<std::int32_t>(words[6]), parameters, Address<const double*>(words[8]),
                        words[9].p != nullptr ? &names : nullptr);
}

// The addresses of the origin's x and y and of the angle, then columns,
// rows, column offsets, row offsets, parameter count, names (or null) and
// value arrays.
void ADataLayer::SetPlugInGriddedData(const VLMArg* words) {
    // Each of these three addresses may be null, which counts as 0 below.
    const double* x = Address<double>(words[0]);
    const double* y = Address<double>(words[1]);
    const double* angle = Address<double>(words[2]);
    const std::int32_t parameters = Integer(words[7]);
    const std::vector<std::string> names = NamesOf(words[8].p, parameters);
    SetGriddedData(ARealPoint(x != nullptr ? *x : 0.0, y != nullptr ? *y : 0.0), angle != nullptr ? *angle : 0.0,
                   Integer(words[3]), Integer(words[4]), Address<double>(words[5]), Address<double>(words[6]),
                   parameters, words[8].p != nullptr ? &names : nullptr, Address<const double*>(words[9]));
}

std::int32_t ADataLayer::CountPlugInObjects(APIEHostContext* context, std::int32_t objectKind) {
    // Data points are the one kind this layer offers; a request for another kind gets a message
    // and 0.
    if (objectKind != kPlugInDataPoints) {
        pieobjects::PutMessage(context, pieobjects::kDataOnly);
        return 0;
    }
    return fContainer ? fContainer->CountPoints() : 0;
}

void* ADataLayer::GetPlugInObject(APIEHostContext* context, std::int32_t objectKind, std::int32_t index) {
    if (objectKind != kPlugInDataPoints) {
        pieobjects::PutMessage(context, pieobjects::kDataOnly);
        return nullptr;
    }
    const std::int32_t count = CountPlugInObjects(context, objectKind);
    // Without a container the count is 0, so every index is refused here.
    if (index < 0 || index >= count) {
        char text[96];
        std::snprintf(text, sizeof text, "Data Point object index (%d) must be between 0 and %d.", index, count - 1);
        pieobjects::PutMessage(context, text);
        return nullptr;
    }
    // The handle is the index plus 1, so that point 0 is not mistaken for null: index 4 gives
    // handle 5, which GetObjectParameterValues turns back into 4. It is a number, not an address,
    // and must not be dereferenced.
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(index) + 1);
}

std::int32_t ADataLayer::GetObjectParameterValues(APIEHostContext*, std::int32_t objectKind, void* object,
                                                  std::int32_t count, const std::int32_t* types,
                                                  const std::int16_t* parameters, void* const* outs) {
    const auto handle = reinterpret_cast<std::intptr_t>(object);
    // Only a handle GetPlugInObject gives out names a point.
    if (objectKind != kPlugInDataPoints || !fContainer || handle < 1 || handle > fContainer->CountPoints()) return 0;
    const auto requests = static_cast<std::int16_t>(count);
    // A request for no values succeeds.
    if (requests < 1) return 1;
    const std::int32_t available = CountParameters(kLayerParameters);
    std::int32_t answer = 1;
    for (std::int16_t i = 0; i < requests; ++i) {
        const std::int16_t index = parameters[i];
        if (index < 0 || index >= available) {
            // One bad index turns the whole answer to 0, but the remaining requests are still
            // served. The output of the bad one is left as it was.
            answer = 0;
            continue;
        }
        const GeneralValue value = GeneralValue::Real(fContainer->GetValue(index, static_cast<std::int32_t>(handle - 1)));
        if (!pieobjects::StoreValueWord(value, types[i], outs[i])) answer = 0;
    }
    return answer;
}

std::int32_t ADataLayer::GetPlugInDataPoint(std::int32_t number, double& x, double& y) {
    // Numbers start at 1 here, while the index of GetPlugInObject starts at 0. On failure x and y
    // keep their old contents.
    if (!fContainer || number < 1 || number > fContainer->CountPoints()) return 0;
    const ARealPoint p = fContainer->PointAt(number - 1);
    x = p.x;
    y = p.y;
    return 1;
}

// --- Values ---

void ADataLayer::EvaluateExpression(GeneralValue& out, AEvaluateContext& context, AExpression* expression) {
    if (!fContainer) {
        out.SetReal(0.0);
        return;
    }
    // The caller's context is borrowed for one evaluation: its own expression is put back
    // afterwards, so the caller finds it unchanged.
    AExpression* before = context.GetParameterExpression();
    context.SetParameterExpression(expression);
    out.SetReal(fContainer->Evaluate(context));
    context.SetParameterExpression(before);
}

void ADataLayer::EvaluateAt(GeneralValue& out, AEvaluateContext& context) {
    if (!fContainer) {
        // Without a container the answer is a default value, where EvaluateExpression answers the
        // number 0.
        out = GeneralValue();
        return;
    }
    // A context without an expression gets the layer's first parameter. Unlike in
    // EvaluateExpression, it stays set in the context after the call.
    if (context.GetParameterExpression() == nullptr) {
        context.SetParameterExpression(GetParameterExpression(kAllParameters, 0));
    }
    out.SetReal(fContainer->Evaluate(context));
}

std::string ADataLayer::GetInfoText(const ALocalPoint& point, AExpression* expression) {
    std::string text;
    if (CountParameters(kAllParameters) > 0) {
        ARealPoint p;
        ScreenToReal(point, p);
        // A local context, so the position and the expression written below last only for this
        // text.
        AEvaluateContext context = GetEvaluateContext();
        SetEvaluateContext(&context, 0, 0);
        context.fX = p.x;
        context.fY = p.y;
        // The parameter that colours the layer is preferred, and the first layer parameter stands
        // in when there is none.
        AExpression* shown = GetColoringExpression();
        if (shown == nullptr && CountParameters(kLayerParameters) > 0) {
            shown = GetParameterExpression(kLayerParameters, 0);
        }
        context.SetParameterExpression(shown);
        GeneralValue value;
        EvaluateAt(value, context);
        text = GetName() + ": " + FormatValue(shown != nullptr ? shown->ResultHandler(0) : nullptr, value);
        std::string units;
        GetUnits(units);
        if (!units.empty()) text += " [" + units + "]";
    }
    return ALayer::GetInfoText(point, expression) + text;
}

// The two extra columns are X and Y; the column of row numbers is not counted. Two parameters give
// 4 columns, which GetValuesCellText serves as columns 1 to 4.
AValuesTable ADataLayer::DescribeValuesTable(std::intptr_t) {
    // A layer without data has no table.
    return {.shown = fContainer != nullptr,
            .rows = fContainer ? fContainer->CountPoints() : 0,
            .columns = fContainer ? fContainer->CountParameters() + 2 : 2,
            .kindName = "Data"};
}

// Row 0 holds the headings and column 0 the row numbers, so data starts at row 1 and parameters at
// column 3: row 5, column 4 shows parameter 1 of point 4. A row outside the data gives an empty
// text.
void ADataLayer::GetValuesCellText(std::string& out, std::intptr_t, std::int32_t row, std::int32_t column) {
    out.clear();
    if (row == 0) {
        if (column == 1) out = "X";
        if (column == 2) out = "Y";
        if (column >= 3) GetParameterName(out, kLayerParameters, column - 3);
        return;
    }
    if (!fContainer || row < 1 || row > fContainer->CountPoints() || column < 0) return;
    if (column == 0) {
        out = FormatValue(ADataHandlerManager::FindByName("Integer"), GeneralValue::Integer(row));
        return;
    }
    const ARealPoint p = fContainer->PointAt(row - 1);
    out = RealText(column == 1 ? p.x : column == 2 ? p.y : fContainer->GetValue(column - 3, row - 1));
}

// Depends on the parameter index alone: with 2 data parameters, 0 and 1 answer true and 2 answers
// false.
bool ADataLayer::HasOverrideValues(std::int32_t, std::int32_t index) {
    return fContainer != nullptr && index >= 0 && fContainer->CountParameters() > index;
}

void ADataLayer::ClearAllOverrideValues() {
    if (fContainer) fContainer->ClearValues(this);
}

void ADataLayer::ParameterExtreme(GeneralValue& out, std::int32_t index, bool largest) {
    const std::int32_t count = fContainer ? fContainer->CountPoints() : 0;
    if (count == 0) {
        // Without points there is no extreme, and the special value keeps that apart from a real
        // 0.
        out.SetSpecial(valuetype::kNA);
        return;
    }
    // The first point starts the scan, so the loop begins at 1. An index without a value array
    // ends as 0, because GetValue answers 0 for every point.
    double extreme = fContainer->GetValue(index, 0);
    for (std::int32_t i = 1; i < count; ++i) {
        const double value = fContainer->GetValue(index, i);
        extreme = largest ? std::max(extreme, value) : std::min(extreme, value);
    }
    out.SetReal(extreme);
}

void ADataLayer::GetParameterMinimum(GeneralValue& out, std::int32_t index) { ParameterExtreme(out, index, false); }

void ADataLayer::GetParameterMaximum(GeneralValue& out, std::int32_t index) { ParameterExtreme(out, index, true); }

// The range stays 0 and 0 without a container or when no layer parameter has the name. With
// duplicate names the first one counts.
void ADataLayer::GetParameterRange(const std::string& name, double& minimum, double& maximum) {
    minimum = maximum = 0.0;
    if (!fContainer) return;
    for (std::int32_t i = 0; i < CountParameters(kLayerParameters); ++i) {
        std::string parameter;
        GetParameterName(parameter, kLayerParameters, i);
        if (parameter == name) {
            fContainer->GetValueRange(i, minimum, maximum);
            return;
        }
    }
}

void ADataLayer::GetAutoRange(double& minimum, double& maximum) {
    GetParameterRange(GetColoringParameterName(), minimum, maximum);
}

std::int32_t ADataLayer::GetColoringParameterIndex() const {
    // An empty name gives parameter 0, not -1. A caller that has to know whether the layer is
    // coloured at all must ask separately, as the drawing of the points does with
    // IsColoredByParameter.
    const std::string& name = GetColoringParameterName();
    return name.empty() ? 0 : GetLayerInfoConst().IndexOfParameterNamed(kAllParameters, name);
}

void ADataLayer::BuildTopology(ARealBlock& xs, ARealBlock& ys, AObject* progress) {
    // Both arrays are emptied even without a container, so no old coordinates remain. A progress
    // object of another type is passed on as null.
    xs.Clear();
    ys.Clear();
    if (fContainer) fContainer->CollectCoordinates(xs, ys, dynamic_cast<XProgress*>(progress));
}

// The positions are not looked at: the answer is one stored value per point, in point order. It
// fits the caller's positions only when these are the layer's own points in that order.
void ADataLayer::GetParameterValuesAt(const std::string& name, std::span<const double>,
                                      std::span<const double>, std::vector<double>& values) {
    StoredValuesOf(name, values);
}

void ADataLayer::GetParameterValueArrayAt(const std::string& name, std::span<const double>,
                                          std::span<const double>, AValueArray& values) {
    StoredValuesOf(name, values);
}

// Shared by the two functions above; the value type has to offer clear, reserve and push_back.
template <class Values>
void ADataLayer::StoredValuesOf(const std::string& name, Values& values) {
    std::int32_t index = -1;
    for (std::int32_t i = 0; i < CountParameters(kLayerParameters) && index < 0; ++i) {
        std::string parameter;
        GetParameterName(parameter, kLayerParameters, i);
        if (parameter == name) index = i;
    }
    // An unknown name leaves the caller's values untouched, while a known name without a container
    // empties them.
    if (index < 0) return;
    values.clear();
    if (!fContainer) return;
    // A parameter added after the data came has no stored values: 0 at
    // every point, as the container answers for it.
    const std::int32_t count = fContainer->CountPoints();
    values.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) values.push_back(fContainer->GetValue(index, i));
}

// --- Layer framework ---

void ADataLayer::InheritManagers() {
    ALayer::InheritManagers();
    if (!fTopology) fTopology = std::make_unique<ATopologyHandler>();
    // A container read from a stream has its value arrays but no interpolator yet. Attaching it
    // builds one if it is ready and hands the points to the topology, which must therefore exist
    // by now.
    if (fContainer) fContainer->AttachToLayer(this);
}

std::int32_t ADataLayer::IsEmpty() { return !fContainer || fContainer->CountPoints() == 0 ? 1 : 0; }

ARealRect ADataLayer::GetBounds() { return fContainer ? fContainer->Bounds() : ALayer::GetBounds(); }

void ADataLayer::GetObjectBounds(ARealRect& bounds, std::int32_t) {
    // Without a container the caller's rectangle keeps its contents, where GetBounds asks the base
    // class.
    if (fContainer) bounds = fContainer->Bounds();
}

ARealRect ADataLayer::TransformedObjectReach(const AXformMatrix& matrix, std::int32_t selectedOnly) {
    return fContainer ? fContainer->TransformedReach(matrix, selectedOnly) : ARealRect();
}

std::int32_t ADataLayer::TransformObjects(AObject*& undoRecord, const AXformMatrix& matrix, std::int32_t selectedOnly,
                                          ARealRect& changedArea) {
    // The end lies before the start, which marks an empty area until the container reports one.
    changedArea = ARealRect(0.0, 0.0, -1.0, -1.0);
    if (!fContainer) return 1;
    // The undo state is collected before anything moves: a function that puts the container's
    // shape back, and a copy of each vertex position.
    std::function<void()> shape = fContainer->KeepShape(selectedOnly);
    std::vector<ARealPoint> vertices;
    if (fTopology) {
        vertices.reserve(static_cast<std::size_t>(fTopology->VertexCount()));
        for (std::int32_t i = 0; i < fTopology->VertexCount(); ++i) vertices.push_back(fTopology->VertexPoint(i));
    }
    // The container's points and the topology's vertices are stored apart, so both are mapped with
    // the same matrix or they would no longer coincide. The area that the vertices report is not
    // used.
    const int done = fContainer->Transform(matrix, selectedOnly, changedArea);
    if (fTopology) {
        ARealRect moved;
        fTopology->TransformVertices(nullptr, matrix, selectedOnly, moved);
    }
    AfterMove();
    // Undo puts saved positions back instead of applying an inverse matrix, so the exact old
    // numbers return without rounding.
    ATransformRecord::Keep(undoRecord, [this, shape = std::move(shape), vertices = std::move(vertices)] {
        if (shape) shape();
        // The saved vertices are used only while their number is the same; otherwise the indexes
        // could name other vertices.
        if (fTopology && static_cast<std::size_t>(fTopology->VertexCount()) == vertices.size()) {
            for (std::size_t i = 0; i < vertices.size(); ++i)
                fTopology->SetVertexPoint(static_cast<std::int32_t>(i), vertices[i]);
        }
        AfterMove();
    });
    return done;
}

void ADataLayer::AfterMove() {
    // Needs a container, and has to run after the points have moved, since the screen positions
    // and the interpolator are both derived from them.
    fContainer->CacheScreenPositions(this);
    fScreenCached = false;
    // The interpolator holds the old positions.
    fContainer->RebuildInterpolator();
    InvalidateAll();
}

XSelectionHandler* ADataLayer::GetEffectiveHandler() {
    // The cast picks one base of the container, which has several. The layer stands in for it when
    // there is no data.
    return fContainer ? static_cast<XSelectionHandler*>(fContainer.get()) : this;
}

void ADataLayer::HitTest(AView* view, ALocalPoint point, int hitKind, XSelectionHandler*& owner, ASelectionPart& part,
                         int& partKind) {
    if (fContainer) {
        fContainer->HitTest(view, point, hitKind, owner, part, partKind);
        return;
    }
    // Without data the layer itself is named as the owner, with an empty part.
    owner = this;
    part = ASelectionPart{};
    partKind = 0;
}

void ADataLayer::DeselectAll(AView* view, int partKind) {
    if (fContainer) fContainer->DeselectAll(view, partKind);
}

void ADataLayer::SelectAll(AView* view) {
    if (fContainer) fContainer->SelectAll(view);
}

int ADataLayer::CountObjects() { return fContainer ? fContainer->CountPoints() : 0; }

// --- Import and export ---

void ADataLayer::SetPendingImport(std::unique_ptr<ADataImportInfo> record) { fPendingImport = std::move(record); }

std::int32_t ADataLayer::ImportOptions(std::int32_t&) {
    std::unique_ptr<ADataImportInfo> record;
    const std::int32_t answer = ImportDialog(record);
    // Only the answer 1 stores the new record; any other answer leaves an earlier pending record
    // in place.
    if (answer == 1) fPendingImport = std::move(record);
    return answer == 1 ? 1 : 0;
}

AObject* ADataLayer::Import(std::istream& in, std::int32_t, ARealRect& extent, std::int32_t, std::int64_t,
                            std::int32_t, const std::string* path) {
    // The pending record is used up here, so a following import without the dialog runs with the
    // defaults, which mean scattered data.
    std::unique_ptr<ADataImportInfo> record =
        fPendingImport ? std::move(fPendingImport) : std::make_unique<ADataImportInfo>();
    const std::int32_t kind = record->GetKind();
    std::unique_ptr<ADataContainer> fresh;
    if (kind == ADataImportInfo::kGrid) {
        fresh = std::make_unique<AGridedDataCont>();
    } else {
        fresh = std::make_unique<AScatteredDataCont>();
    }
    extent = ARealRect(0.0, 0.0, -1.0, -1.0);
    if (!fTopology) fTopology = std::make_unique<ATopologyHandler>();
    // The readers rebuild the layer's parameters: they work on copies, and
    // the originals are kept for Undo (or put back when nothing is read).
    std::vector<AParameterInfo*> originals = TakeParameters();
    // PutParameters needs the empty list that TakeParameters has just left.
    PutParameters(CopiesOf(originals));
    auto restoreParameters = [&] {
        // The parameters now in the layer are the copies as the reader left them; they are deleted
        // before the originals return. This may run only once, as it moves the originals out, and
        // both places that call it leave the function afterwards.
        for (AParameterInfo* copy : TakeParameters()) DeleteParameterObject(copy);
        PutParameters(std::move(originals));
    };
    XProgress* progress = OpenProgress("Preparing to Read Data...", 1, 0);
    if (progress != nullptr) progress->SetRange(0.0, 1.0, 5.0);
    // Only tested for null below; the options stay owned by the local record.
    ADataImportInfo* answer = nullptr;
    kit::CatchFrame(
        [&] {
            if (kind == ADataImportInfo::kGrid) {
                answer = fresh->Import(in, this, record.get(), extent, progress);
            } else {
                // The cast holds because every kind except the grid was given an
                // AScatteredDataCont above.
                auto& scattered = static_cast<AScatteredDataCont&>(*fresh);
                // A kind that is neither grid nor mesh is read as scattered text. A mesh takes its
                // geometry from the file or from the layer named in the record.
                if (kind != ADataImportInfo::kMesh) {
                    answer = scattered.ImportText(in, this, record.get(), extent, progress);
                } else if (record->GeometryFromFile() != 0) {
                    answer = scattered.Import(in, this, record.get(), extent, progress);
                } else {
                    answer = scattered.ImportFromReferenceLayer(in, this, record.get(), extent,
                                                                record->GetLayerName(), progress);
                }
            }
        },
        [&] {
            // The error travels on to the caller, so the progress is closed and the original
            // parameters are back before it leaves.
            if (progress != nullptr) progress->Close(0);
            restoreParameters();
            return kit::FrameEnd::Propagate;
        });
    if (progress != nullptr) progress->Close(0);
    // An empty count: nothing was read, and the layer keeps what it had.
    if (answer == nullptr) {
        restoreParameters();
        return nullptr;
    }
    // Moved out first, or ReplaceContainer would delete the container that Undo needs.
    std::unique_ptr<ADataContainer> previous = std::move(fContainer);
    const std::string previousSource = fDataSource;
    // SetContainer would be wrong here: it clears the topology and attaches a second time.
    ReplaceContainer(std::move(fresh));
    // The reader attached the container to this layer when it stored.
    SetDataSource(path != nullptr ? "File  \"" + std::filesystem::path(*path).filename().string() + "\"" : "File");
    // From here the record owns the original parameters, while the layer keeps the ones the reader
    // worked on.
    return new ADataImportRecord(std::move(record), std::move(previous), previousSource, std::move(originals));
}

// Undo and Redo are the same swap, since after each one the record holds what the layer has just
// given up. A record of another type is ignored.
void ADataLayer::UndoImport(AObject* record) {
    if (auto* data = dynamic_cast<ADataImportRecord*>(record)) SwapImport(*data);
}

void ADataLayer::RedoImport(AObject* record) {
    if (auto* data = dynamic_cast<ADataImportRecord*>(record)) SwapImport(*data);
}

void ADataLayer::SwapImport(ADataImportRecord& record) {
    // The layer's list has to be emptied before the record's parameters go in, because
    // PutParameters asserts an empty list.
    std::vector<AParameterInfo*> parameters = TakeParameters();
    PutParameters(std::move(record.Parameters()));
    record.Parameters() = std::move(parameters);
    // Taken out before SetContainer runs, which would otherwise delete it; the record receives it
    // once its own container has gone to the layer.
    std::unique_ptr<ADataContainer> container = std::move(fContainer);
    // Attached again, the container hands its points to the topology.
    SetContainer(std::move(record.Container()));
    record.Container() = std::move(container);
    // Copied before SetDataSource overwrites the member.
    std::string source = fDataSource;
    SetDataSource(record.Source());
    record.Source() = std::move(source);
}

// Empties the layer's list without deleting the parameters. The caller now holds them and has to
// put them back, hand them to a record or delete them.
std::vector<AParameterInfo*> ADataLayer::TakeParameters() {
    ParametersInfoBlock& list = GetLayerInfo().GetParameterList();
    std::vector<AParameterInfo*> taken;
    taken.reserve(static_cast<std::size_t>(list.Count()));
    for (std::int32_t i = 0; i < list.Count(); ++i) taken.push_back(list[i]);
    list.Clear();
    return taken;
}

// The order of the vector matters, because data parameter k is the layer's parameter k and the
// value arrays are not reordered here.
void ADataLayer::PutParameters(std::vector<AParameterInfo*> parameters) {
    ParametersInfoBlock& list = GetLayerInfo().GetParameterList();
    assert(list.Count() == 0);
    for (AParameterInfo* parameter : parameters) list.InsertAt(parameter);
}

std::vector<AParameterInfo*> ADataLayer::CopiesOf(const std::vector<AParameterInfo*>& parameters) {
    std::vector<AParameterInfo*> copies;
    copies.reserve(parameters.size());
    for (const AParameterInfo* original : parameters) {
        auto* copy = new AParameterInfo(*original);
        // Each copy gets an expression of its own, because DeleteParameterObject deletes the
        // expression with the parameter; a shared one would be deleted while the original still
        // points to it.
        copy->SetExpression(original->GetExpression() != nullptr ? new AExpression(*original->GetExpression()) : nullptr);
        copies.push_back(copy);
    }
    return copies;
}

void ADataLayer::DeleteParameterObject(AParameterInfo* parameter) {
    // The expression goes first, while the parameter can still be asked for it.
    delete parameter->GetExpression();
    delete parameter;
}

void ADataLayer::WriteExport(std::ostream& out, std::int32_t, std::int32_t, std::int32_t) {
    // The container writes its own data; without one nothing is written to the stream.
    if (fContainer) fContainer->Export(out, this);
}
