// The "Maps" layer's import and paste: the plain polygon list, the picture
// description and the sectioned object text of the DXF import.
//
// Plain polygon list (one block per polygon, "#" and empty lines skipped):
//     3 pond
//     0 0
//     10 0
//     10 10
//
// Sectioned object text (one section per object, up to the EOF section):
//     %%BEGIN CIRCLE
//     5 5 well
//     2
//     3
//     %%END CIRCLE
//     %%BEGIN EOF
//     %%END EOF
#include "picture/APictLayer.h"

#include <cctype>
#include <iterator>
#include <memory>
#include <istream>
#include <string>
#include <tuple>
#include <vector>

#include "framework/AApplication.h"
#include "framework/AProgressDialog.h"
#include "framework/base/AErrorState.h"
#include "framework/base/NumberText.h"
#include "framework/base/TextLines.h"
#include "kit/core/err.h"
#include "picture/APictArc.h"
#include "picture/APictCircle.h"
#include "picture/APictDescParser.h"
#include "picture/APictImportRecord.h"
#include "picture/APictPolygon.h"
#include "picture/APictText.h"

namespace {

constexpr const char* kProgressTitle = "Importing picture...";

using OwnedObjects = std::vector<std::unique_ptr<APictObject>>;

[[noreturn]] void RaiseUnreadable(std::int32_t paste) {
    AErrorState::Raise(AErrorState::kCritical, APictLayer::kImportErrorCode,
                       paste != 0 ? APictLayer::kPasteMessage : APictLayer::kImportMessage);
}

// A refusal that the person is not told of (the text is no picture text).
[[noreturn]] void RaiseQuietly() { AErrorState::Raise(AErrorState::kSilent, AErrorState::kCancelled, 0); }

bool IsDigit(int c) { return c >= '0' && c <= '9'; }

// Every kind of white space, line ends included.
void SkipWhiteSpace(std::istream& in) {
    while (std::isspace(in.peek()) != 0) in.get();
}

// The rest of the line without its line end; a carriage return before the
// line feed is dropped, so Windows texts read alike.
std::string RestOfLine(std::istream& in) {
    std::string line;
    std::getline(in, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// The rest of the line when it holds something other than blanks; with
// `trimmed` the blanks before it are dropped.
std::string NameOnRestOfLine(std::istream& in, bool trimmed = false) {
    std::string rest = RestOfLine(in);
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (std::isspace(static_cast<unsigned char>(rest[i])) == 0) return trimmed ? rest.substr(i) : rest;
    }
    return {};
}

// A number after any white space.  One that cannot be read or is not
// finite leaves the value as it was (a text's numbers keep their defaults).
bool ReadCoordinate(std::istream& in, double& value) {
    SkipWhiteSpace(in);
    double read = 0.0;
    if (!numtext::ReadReal(in, read) || !std::isfinite(read)) return false;
    value = read;
    return true;
}

// Two coordinates separated by one character (a blank or a comma) and any
// blanks.  A sign or a point is the y's own.
bool ReadPoint(std::istream& in, ARealPoint& point) {
    if (!ReadCoordinate(in, point.x)) return false;
    const int next = in.peek();
    if (next != std::char_traits<char>::eof() && !IsDigit(next) && next != '-' && next != '+' && next != '.') {
        in.get();
    }
    return ReadCoordinate(in, point.y);
}

bool ReadInteger(std::istream& in, std::int32_t& value) {
    SkipWhiteSpace(in);
    return numtext::ReadInteger(in, value);
}

void AddPointOnce(APolygon& polygon, const ARealPoint& p) {
    const int last = polygon.VertexCount() - 1;
    if (last < 0 || polygon.GetVertex(last).x != p.x || polygon.GetVertex(last).y != p.y) {
        polygon.AppendVertex(p);
    }
}

// The progress dialog of an import, closed on every path.
class ImportProgress {
public:
    ImportProgress(bool shown, double steps) {
        if (!shown) return;
        dialog_ = new AProgressDialog(kProgressTitle, 0, steps > 0.0 ? 0 : 1);
        if (steps > 0.0) dialog_->SetRange(0.0, steps, 100.0);
    }
    ~ImportProgress() {
        if (dialog_ != nullptr) dialog_->Close(0);
    }
    ImportProgress(const ImportProgress&) = delete;
    ImportProgress& operator=(const ImportProgress&) = delete;
    void Step() {
        if (dialog_ != nullptr) dialog_->Step(1.0);
    }

private:
    AProgressDialog* dialog_ = nullptr;
};

}  // namespace

std::vector<APictObject*> APictLayer::AddAsSelection(std::vector<std::unique_ptr<APictObject>>& objects) {
    fContainer.DeselectAll(this, 0);
    std::vector<APictObject*> added;
    added.reserve(objects.size());
    for (std::unique_ptr<APictObject>& owned : objects) {
        APictObject* object = owned.release();
        AddToContainer(object);
        object->Select(this);
        object->InvalidateBounds(this);
        added.push_back(object);
    }
    objects.clear();
    return added;
}

std::int32_t APictLayer::LeaveOutInvalid(std::vector<std::unique_ptr<APictObject>>& objects) {
    const auto before = objects.size();
    std::erase_if(objects, [this](const std::unique_ptr<APictObject>& object) {
        ++fFarOut.offered;
        if (!object->IsValid()) return true;
        const ARealRect reach = object->GetRealBounds(this);
        if (reach.IsStorable()) return false;
        ++fFarOut.count;
        if (fFarOut.named.size() < kNamedFarOut) {
            const ARealPoint origin = reach.Origin();
            fFarOut.named.push_back("object " + std::to_string(fFarOut.offered) + " (" + object->NameForMessage() +
                                    ") " + FarOutText(origin.IsStorable() ? reach.Corner() : origin));
        }
        return true;
    });
    return static_cast<std::int32_t>(before - objects.size());
}

std::string APictLayer::FarOutNotes::Text() const {
    if (named.empty()) return {};
    std::string text;
    for (std::size_t i = 0; i < named.size(); ++i) text += (i == 0 ? " " : "; ") + named[i];
    text[1] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[1])));
    const std::int32_t more = count - static_cast<std::int32_t>(named.size());
    if (more > 0) text += "; and " + std::to_string(more) + " more";
    return text + ".";
}

void APictLayer::IncludeObjects(ARealRect& extent, const std::vector<std::unique_ptr<APictObject>>& objects) {
    for (const std::unique_ptr<APictObject>& object : objects) extent.IncludeRect(object->GetRealBounds(this));
}

AObject* APictLayer::Import(std::istream& in, std::int32_t, ARealRect& extent, std::int32_t paste,
                            std::int64_t byteCount, std::int32_t sectioned, const std::string*) {
    std::int32_t leftOut = 0;
    fFarOut = FarOutNotes();
    AObject* record = nullptr;
    if (sectioned != 0) {
        record = ImportSections(in, extent, byteCount, leftOut);
    } else if (in.peek() == '*') {
        in.get();
        record = ImportDescription(in, extent, leftOut);
    } else {
        record = ImportPlainList(in, extent, paste, byteCount > 0, leftOut);
    }
    const FarOutNotes farOut = std::move(fFarOut);
    fFarOut = FarOutNotes();
    auto* picture = dynamic_cast<APictImportRecord*>(record);
    const bool nothingRead = picture == nullptr || picture->Objects().empty();
    // What did not come in, each kind with its own word: objects too far
    // out first, then polygons without vertices.
    const std::int32_t emptyPolygons = leftOut - farOut.count;
    for (const auto& [count, message, named] : {std::tuple{farOut.count, kFarOutMessage, farOut.Text()},
                                                std::tuple{emptyPolygons, kLeftOutMessage, std::string()}}) {
        if (count <= 0) continue;
        const std::int32_t id = message + (paste != 0 ? 1 : 0);
        if (nothingRead) {
            delete record;
            AErrorState::Raise(AErrorState::kCritical, kImportErrorCode, id, named);
        }
        // The objects read stay; the person is told what did not come in.
        if (gApplication != nullptr) {
            AErrorState::Set(AErrorState::kWarning, kImportErrorCode, id, named);
            gApplication->ReportError(AErrorState::kWarning, kImportErrorCode, id);
            AErrorState::Clear();
        }
    }
    return record;
}

void APictLayer::UndoImport(AObject* record) {
    if (auto* picture = dynamic_cast<APictImportRecord*>(record)) picture->Undo(*this);
}

void APictLayer::RedoImport(AObject* record) {
    if (auto* picture = dynamic_cast<APictImportRecord*>(record)) picture->Redo(*this);
}

AObject* APictLayer::ImportDescription(std::istream& in, ARealRect& extent, std::int32_t& leftOut) {
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<APictObject*> added = APictDescParser::ReadInto(*this, text, &leftOut);
    for (APictObject* object : added) extent.IncludeRect(object->GetRealBounds(this));
    return new APictImportRecord(std::move(added));
}

AObject* APictLayer::ImportPlainList(std::istream& in, ARealRect& extent, std::int32_t paste, bool progress,
                                     std::int32_t& leftOut) {
    ImportProgress dialog(progress, 0.0);
    OwnedObjects objects;
    for (;;) {
        SkipCommentLines(in);
        SkipWhiteSpace(in);
        if (in.peek() == std::char_traits<char>::eof()) break;
        std::int32_t count = 0;
        if (!numtext::ReadInteger(in, count) || count < 0) RaiseUnreadable(paste);
        const int next = in.peek();
        if (next != std::char_traits<char>::eof() && !IsDigit(next) && next != '\n' && next != '\r') in.get();
        const std::string name = NameOnRestOfLine(in);
        SkipCommentLines(in);
        dialog.Step();
        APolygon polygon;
        for (std::int32_t v = 0; v < count; ++v) {
            ARealPoint p;
            // Letters where a number belongs refuse the text, with a word:
            // the person chose to import or paste it.
            if (!ReadPoint(in, p)) RaiseUnreadable(paste);
            SkipRestOfLine(in);
            SkipCommentLines(in);
            if (in.fail() && v + 1 < count) RaiseUnreadable(paste);
            AddPointOnce(polygon, p);
        }
        if (polygon.VertexCount() == 0) {
            ++leftOut;
            if (in.fail()) break;
            continue;
        }
        auto object = std::make_unique<APictPolygon>(polygon);
        if (!name.empty()) object->SetExtraInfo(name);
        objects.push_back(std::move(object));
        if (in.fail()) break;
    }
    // Polygons without vertices or too far out alone are refused with
    // their own word (by Import, which the empty record tells), the layer
    // and its selection left as they were.
    leftOut += LeaveOutInvalid(objects);
    if (objects.empty() && leftOut == 0) RaiseUnreadable(paste);
    if (objects.empty()) return new APictImportRecord({});
    IncludeObjects(extent, objects);
    std::vector<APictObject*> added = AddAsSelection(objects);
    return new APictImportRecord(std::move(added));
}

AObject* APictLayer::ImportSections(std::istream& in, ARealRect& extent, std::int64_t progressCount,
                                    std::int32_t& leftOut) {
    ImportProgress dialog(progressCount != 0, static_cast<double>(-1 - progressCount));
    OwnedObjects objects;
    // A failed read inside a section, or a stream that failed after a
    // step, ends the import without a word.
    auto check = [&in] {
        if (in.fail()) RaiseQuietly();
    };
    // The colour index closes every body.
    auto readColor = [&in](APictObject& object, bool checked) {
        std::int32_t color = 0;
        if (!ReadInteger(in, color) && checked) RaiseQuietly();
        object.SetColorIndex(color);
    };
    // A centre or first point with the name on the rest of its line.
    auto readNamedPoint = [&in](ARealPoint& p, std::string& name) {
        if (!ReadPoint(in, p)) RaiseQuietly();
        name = NameOnRestOfLine(in, true);
        SkipCommentLines(in);
    };
    auto endLine = [&in, &check] {
        SkipRestOfLine(in);
        SkipCommentLines(in);
        check();
    };
    bool ended = false;
    while (!ended && !in.fail()) {
        SkipCommentLines(in);
        std::string kind;
        const int first = in.get();
        if (first == std::char_traits<char>::eof()) break;
        if (first == '%') {
            const std::string header = RestOfLine(in);
            if (header.rfind("%BEGIN ", 0) == 0) kind = header.substr(7);
        }
        dialog.Step();
        std::unique_ptr<APictObject> made;
        std::string name;
        if (kind == "POLYGON") {
            std::int32_t count = 0;
            // A count the text ends in ends the reading normally.
            if (!ReadInteger(in, count)) {
                if (in.eof()) break;
                RaiseQuietly();
            }
            name = NameOnRestOfLine(in, true);
            SkipCommentLines(in);
            APolygon polygon;
            for (std::int32_t v = 0; v < count; ++v) {
                ARealPoint p;
                if (!ReadPoint(in, p)) RaiseQuietly();
                endLine();
                polygon.AppendVertex(p);
            }
            made = std::make_unique<APictPolygon>(polygon);
        } else if (kind == "LINE") {
            ARealPoint a, b;
            readNamedPoint(a, name);
            check();
            if (!ReadPoint(in, b)) RaiseQuietly();
            endLine();
            APolygon polygon;
            polygon.AppendVertex(a);
            polygon.AppendVertex(b);
            made = std::make_unique<APictPolygon>(polygon);
        } else if (kind == "POINT") {
            ARealPoint p;
            readNamedPoint(p, name);
            check();
            APolygon polygon;
            polygon.AppendVertex(p);
            made = std::make_unique<APictPolygon>(polygon);
        } else if (kind == "TEXT") {
            // The text line is taken whole; the numbers are read as they
            // come.
            auto text = std::make_unique<APictText>(RestOfLine(in), false);
            ARealPoint start;
            double angle = 0.0, height = APictText::kDefaultHeight;
            if (ReadCoordinate(in, start.x) && ReadCoordinate(in, start.y) && ReadCoordinate(in, angle)) {
                ReadCoordinate(in, height);
            }
            text->SetStartPoint(start);
            text->SetAngle(angle);
            text->SetHeight(height);
            made = std::move(text);
        } else if (kind == "CIRCLE") {
            ARealPoint centre;
            double radius = 0.0;
            readNamedPoint(centre, name);
            check();
            if (!ReadCoordinate(in, radius)) RaiseQuietly();
            endLine();
            made = std::make_unique<APictCircle>(centre, radius);
        } else if (kind == "ARC") {
            ARealPoint centre;
            double radius = 0.0, start = 0.0, end = 0.0;
            readNamedPoint(centre, name);
            check();
            if (!ReadCoordinate(in, radius) || !ReadCoordinate(in, start) || !ReadCoordinate(in, end)) RaiseQuietly();
            endLine();
            made = std::make_unique<APictArc>(centre, radius, start, end);
        } else if (kind == "EOF") {
            ended = true;
            continue;
        } else {
            continue;
        }
        readColor(*made, kind != "TEXT");
        if (!name.empty() && kind != "TEXT") made->SetExtraInfo(name);
        objects.push_back(std::move(made));
        // The section's end line; a text without it ends here.
        const std::string endMarker = "%%END " + kind;
        while (in.good()) {
            SkipCommentLines(in);
            if (RestOfLine(in) == endMarker) break;
        }
    }
    leftOut = LeaveOutInvalid(objects);
    // Nothing read (no section, or none the layer can show): nothing changes.
    if (objects.empty() && leftOut == 0) RaiseQuietly();
    // Only polygons without vertices: refused by Import, nothing changed.
    if (objects.empty()) return new APictImportRecord({});
    IncludeObjects(extent, objects);
    std::vector<APictObject*> added = AddAsSelection(objects);
    return new APictImportRecord(std::move(added));
}
