/*
 * Stores one value array per data parameter and answers a parameter expression at a map position
 * by interpolating between the points. Evaluate finds the parameter that the expression belongs to
 * and calls the interpolator, which comes back through ValueOfSource for the values;
 * currentParameter_ is what links the two. Attaching the container to a layer builds the
 * interpolator from the points, so it has to follow loading, and it builds one only once the ready
 * flag is set. SetUpParameters rebuilds the layer's parameter list in the order of the arrays.
 */
#include "infolayers/ADataContainer.h"

#include <algorithm>
#include <cassert>
#include <ostream>
#include <string>

#include "document/layers/ALayer.h"
#include "expression/AEvaluateContext.h"
#include "expression/AExpression.h"
#include "framework/base/ADataHandlerManager.h"
#include "framework/base/AStream.h"
#include "framework/base/NumberText.h"
#include "framework/base/XProgress.h"
#include "geometry/AInterpolate.h"
#include "geometry/AXformMatrix.h"
#include "infolayers/ADataContainerSelectionInformation.h"
#include "kit/core/err.h"
#include "shell/APIEInterpolate.h"

namespace {

constexpr const char* kImportedParameter = "Imported Parameter";

// Runs during static initialization, so the tag is registered before a document is read. It must
// equal the tag that StreamTag returns.
const bool gRegistered = [] {
    RegisterStreamFactory([]() -> XSaveable* { return static_cast<XSaveable*>(new ADataContainer()); },
                          AStreamTag("DtCo"));
    return true;
}();

// The layer's parameter expression at an index over all kinds, or null.
AExpression* ParameterExpression(ALayer& layer, std::int32_t index) {
    return layer.GetLayerInfo().GetParameterExpression(ADataContainer::kAllParameters, index);
}

}  // namespace

ADataContainer::ADataContainer() { SetSelectionData(1); }

// Defined here because the header only declares AInterpolate, and the unique_ptr needs the full
// type to delete it.
ADataContainer::~ADataContainer() = default;

XGraphicObject* ADataContainer::FindObjectAt(ALayer*, double, double) { return nullptr; }

void ADataContainer::Export(std::ostream& out, ALayer*) {
    const std::int32_t count = CountPoints();
    const std::int32_t parameters = CountParameters();
    XProgress* progress = OpenProgress("Export in progress...", 1, 0);
    if (progress != nullptr) progress->SetRange(0.0, count, 100.0);
    // If writing throws, the second function closes the progress and passes the error on; on
    // success the progress is closed after the frame.
    kit::CatchFrame(
        [&] {
            std::string line;
            // With 3 points and 2 parameters the head is 3, a tab and 2, followed by an empty
            // line.
            out << std::to_string(count) + '\t' + std::to_string(parameters) + "\n\n";
            for (std::int32_t i = 0; i < count; ++i) {
                const ARealPoint p = PointAt(i);
                line = numtext::PrintGeneral(p.x, 0, 15, true);
                line += '\t';
                line += numtext::PrintGeneral(p.y, 0, 15, true);
                for (std::int32_t j = 0; j < parameters; ++j) {
                    line += '\t';
                    line += numtext::PrintGeneral(GetValue(j, i), 0, 15, true);
                }
                line += '\n';
                out << line;
                if (progress != nullptr) progress->SetValue(i, 0);
            }
            out.flush();
        },
        [&] {
            if (progress != nullptr) progress->Close(0);
            return kit::FrameEnd::Propagate;
        });
    if (progress != nullptr) {
        progress->SetValue(count, 1);
        progress->Close(0);
    }
}

ADataImportInfo* ADataContainer::Import(std::istream&, ALayer*, ADataImportInfo*, ARealRect&, XProgress*) {
    return nullptr;
}

void ADataContainer::ClearValues(ALayer* layer) {
    values_.clear();
    parameterCount_ = 0;
    AttachToLayer(layer);
}

void ADataContainer::AttachToLayer(ALayer* layer) {
    SetLayer(layer);
    RebuildInterpolator();
}

void ADataContainer::CollectCoordinates(ARealBlock& xs, ARealBlock& ys, XProgress*) {
    xs.SetCount(0);
    ys.SetCount(0);
}

double ADataContainer::GetValue(std::int32_t parameter, std::int32_t index) const {
    // The cast turns a negative parameter into a huge number, so one comparison covers both ends:
    // -1 becomes 4294967295.
    if (static_cast<std::uint32_t>(parameter) >= values_.size()) return 0.0;
    const ARealBlock& array = values_[static_cast<std::size_t>(parameter)];
    if (index < 0 || index >= array.Count()) return 0.0;
    return array[index];
}

void ADataContainer::SetValue(std::int32_t parameter, std::int32_t index, double value) {
    if (static_cast<std::uint32_t>(parameter) >= values_.size()) return;
    ARealBlock& array = values_[static_cast<std::size_t>(parameter)];
    if (index < 0 || index >= array.Count()) return;
    array[index] = value;
}

void ADataContainer::GetValueRange(std::int32_t parameter, double& min, double& max) const {
    min = max = 0.0;
    // Both counts are tested because they are set separately: Read fills the arrays but leaves the
    // parameter count alone.
    if (parameter < 0 || parameter >= parameterCount_ || static_cast<std::size_t>(parameter) >= values_.size()) {
        return;
    }
    values_[static_cast<std::size_t>(parameter)].MinMax(min, max);
}

double ADataContainer::CurrentParameterValue(std::int32_t index) const {
    // The current parameter is -1 until Evaluate finds a match, and GetValue answers 0 for that.
    return GetValue(currentParameter_, index);
}

void ADataContainer::SetUpParameters(ALayer* layer, std::int32_t count, const std::vector<std::string>* names) {
    assert(names == nullptr || static_cast<std::int32_t>(names->size()) >= count);
    ALayerInfo& info = layer->GetLayerInfo();
    const std::int32_t had = info.CountParameters(kAllParameters);
    std::vector<std::string> oldNames;
    oldNames.reserve(static_cast<std::size_t>(had));
    for (std::int32_t i = 0; i < had; ++i) {
        std::string name;
        // Index 0 each time, because deleting the first parameter moves the next one to the front.
        layer->GetParameterName(name, kAllParameters, 0);
        oldNames.push_back(std::move(name));
        info.DeleteParameter(0, 1);
    }
    ADataHandler* real = ADataHandlerManager::FindByName("Real");
    auto add = [&](const std::string& name) {
        layer->AddParameter(kDataParameterKind, name, "", real, new AExpression(layer, real));
    };
    // oldNames shrinks as given names are matched, while this copy keeps its indexes.
    const std::vector<std::string> original = oldNames;
    for (std::int32_t i = 0; i < count; ++i) {
        if (names != nullptr) {
            const std::string& name = (*names)[static_cast<std::size_t>(i)];
            // A name that is used again must not come back as surplus. One match removes one
            // entry, so a duplicate old name stays in the list.
            if (auto at = std::find(oldNames.begin(), oldNames.end(), name); at != oldNames.end()) oldNames.erase(at);
            add(name);
        } else if (i < had) {
            add(original[static_cast<std::size_t>(i)]);
        } else {
            add(kImportedParameter + std::to_string(i + 1));
        }
    }
    // The surplus parameters of the layer come back, without values.
    const auto left = static_cast<std::int32_t>(oldNames.size());
    // Adds the last had - count of the remaining names, which brings the list back to its old
    // length. Old names A, B, C with new names B, D leave A and C; i = 2 picks index 2 + 2 - 3 =
    // 1, so C returns and A does not.
    for (std::int32_t i = count; i < had; ++i) add(oldNames[static_cast<std::size_t>(i + left - had)]);
}

double ADataContainer::Evaluate(AEvaluateContext& context) {
    if (interpolator_ == nullptr || ready_ == 0 || layer_ == nullptr) return 0.0;
    // The layer's method may have changed since the interpolator was built.
    if (layer_->GetLayerInfo().GetInterpolationPIE() != methodName_) RebuildInterpolator();
    AExpression* wanted = context.GetParameterExpression();
    if (wanted == nullptr) return 0.0;
    const std::int32_t count = layer_->GetLayerInfo().CountParameters(kAllParameters);
    // The last match is tried first, so repeated evaluations of one parameter skip the search.
    // Expressions are compared by address, not by content.
    if (currentParameter_ < 0 || currentParameter_ >= count ||
        ParameterExpression(*layer_, currentParameter_) != wanted) {
        currentParameter_ = -1;
        for (std::int32_t i = 0; i < count; ++i) {
            if (ParameterExpression(*layer_, i) == wanted) {
                currentParameter_ = i;
                break;
            }
        }
    }
    if (currentParameter_ < 0) return 0.0;
    // The interpolator fetches its values through ValueOfSource, so the current parameter must be
    // settled before this call.
    return interpolator_->ValueAt(context);
}

double ADataContainer::ValueOfSource(void* container, std::int32_t source, AEvaluatePosition&) {
    // The container is the pointer that RebuildInterpolator registered, and the source is the
    // point index it gave to AppendPoint.
    return static_cast<const ADataContainer*>(container)->CurrentParameterValue(source);
}

void ADataContainer::RebuildInterpolator() {
    // An interpolator built earlier stays in place here; Evaluate tests the same flag and does not
    // use it while the container is not ready.
    if (ready_ == 0) return;
    interpolator_.reset();
    // Kept so that Evaluate can tell when the layer's method differs. Without a layer the name is
    // empty and the built-in method is taken.
    methodName_ = layer_ != nullptr ? layer_->GetLayerInfo().GetInterpolationPIE() : std::string();
    if (methodName_.empty()) {
        interpolator_ = std::make_unique<AInterpolate>();
    } else {
        interpolator_ = std::make_unique<APIEInterpolate>(methodName_, 0);
    }
    ++builds_;
    interpolator_->SetCallbacks(this, &ValueOfSource, nullptr);
    interpolator_->ClearPoints();
    const std::int32_t count = CountPoints();
    interpolator_->Reserve(count);
    // The index goes along as the source number and later picks the point's value from the current
    // array.
    for (std::int32_t i = 0; i < count; ++i) interpolator_->AppendPoint(PointAt(i), i);
}

int ADataContainer::Transform(const AXformMatrix&, int, ARealRect&) { return 1; }

ARealRect ADataContainer::TransformedReach(const AXformMatrix& matrix, int) { return matrix.MapBox(Bounds()); }

void ADataContainer::Draw(AView*, const ALocalRect&, int) {}

void ADataContainer::DrawIfInRect(AView* view, int, const ALocalRect& update, int flags) { Draw(view, update, flags); }

void ADataContainer::HitTest(AView* view, ALocalPoint point, int, XSelectionHandler*& owner, ASelectionPart& part,
                             int& partKind) {
    ARealPoint p;
    if (auto* layer = dynamic_cast<ALayer*>(view)) layer->ScreenToReal(point, p);
    owner = this;
    part = PartOfObject(FindObjectAt(dynamic_cast<ALayer*>(view), p.x, p.y));
    partKind = 0;
}

AObject* ADataContainer::TakeSnapshot(AObject*) {
    return new ADataContainerSelectionInformation(this);
}

void ADataContainer::Write(AStream& stream) {
    // The number of arrays goes out, not the parameter count, because Read has to know how many
    // arrays follow.
    stream.WriteLong(static_cast<std::int32_t>(values_.size()));
    for (const ARealBlock& array : values_) {
        stream.WriteLong(array.Count());
        for (double value : array) stream.WriteDouble(value);
    }
}

void ADataContainer::Read(AStream& stream) {
    std::int32_t count = 0;
    stream.ReadCount(count);
    // Values from before are dropped, so reading into a used container does not append to them.
    values_.clear();
    for (std::int32_t k = 0; k < count; ++k) {
        std::int32_t length = 0;
        stream.ReadCount(length);
        ARealBlock& array = values_.emplace_back();
        array.SetCapacity(length);
        for (std::int32_t i = 0; i < length; ++i) {
            double value = 0.0;
            stream.ReadDouble(value);
            array.InsertAt(value, -1);
        }
    }
}

AStreamTag ADataContainer::StreamTag() const { return AStreamTag("DtCo"); }
