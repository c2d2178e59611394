// The contour text of information and domain layers: the export, cut and
// copy writer and the import and paste reader, which also reads the picture
// description text of "Maps" layers.

#include <cctype>
#include <cmath>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <utility>

#include "document/layers/APreferences.h"
#include "document/project/AMeshDocument.h"
#include "expression/ExpressionValues.h"
#include "framework/AApplication.h"
#include "framework/AProgressDialog.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/ADataHandlerManager.h"
#include "framework/base/AErrorState.h"
#include "framework/base/AResourceParser.h"
#include "framework/base/ATextNumberReader.h"
#include "framework/base/NumberText.h"
#include "framework/base/TextLines.h"
#include "infolayers/AContourLayer.h"
#include "infolayers/AGraphicContour.h"
#include "infolayers/AImportContourInfo.h"
#include "infolayers/APDLContourParser.h"
#include "infolayers/DataFileSupport.h"
#include "kit/events/event.h"

namespace {

constexpr const char* kNameHeader = "## NAME:";
constexpr const char* kIconHeader = "## ICON:";
constexpr std::size_t kHeaderLength = 8;
constexpr const char* kProgressTitle = "Importing contours...";
// Flags of the layer's updates around an import: resumed, objects added.
constexpr std::int32_t kResumeObjectsAdded = 0x44;

// The preferences of the layer's project; the defaults for a layer of none.
const APreferences& PreferencesOf(ALayer& layer) {
    if (auto* project = dynamic_cast<AMeshDocument*>(layer.GetNextHandler())) return project->GetPreferences();
    static const APreferences defaults;
    return defaults;
}

// A delimiter setting as written: "^t" (any case) stands for one tab.
std::string DelimiterText(const std::string& setting) {
    std::string upper = setting;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper == "^T" ? std::string("\t") : setting;
}

// The characters of the delimiters that may stand between the values of a
// count line besides blanks: those that begin no value.
std::string ValueSeparators(const APreferences& preferences) {
    std::string separators;
    for (const std::string* setting : {&preferences.exportDelimiter, &preferences.copyDelimiter}) {
        for (char c : DelimiterText(*setting)) {
            const bool startsValue = std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '"' || c == '+' ||
                                     c == '-' || c == '.' || c == '$';
            if (!startsValue) separators += c;
        }
    }
    return separators;
}

// A value of the count line: a real with the stream's precision, a text in
// double quotes (so that blanks stay inside it; a double quote in it
// doubled), anything else as its value type formats it.
void WriteValue(std::ostream& out, const GeneralValue& value, ADataHandler* handler) {
    if (value.IsSpecial()) {
        out << ADataHandler::SpecialValueText(value);
        return;
    }
    if (value.Type() == valuetype::kReal) {
        // A real that is no finite number would be written as "inf" or
        // "nan", which the reader refuses: it is written as the value that
        // is no number, which reads back as no value.
        if (std::isfinite(value.RealValue())) {
            out << value.RealValue();
        } else {
            out << "$NaN";
        }
        return;
    }
    if (value.Type() == valuetype::kString) {
        out << AImportContourInfo::QuotedText(expr::TextOf(value));
        return;
    }
    ADataHandler* own = handler != nullptr && handler->GetTypeCode() == value.Type()
                            ? handler
                            : ADataHandlerManager::FindByCode(value.Type());
    GeneralValue text;
    own->Format(value, text, nullptr, nullptr);
    out << expr::TextOf(text);
}

// The unreadable-text error, with what was not read when it is named.
[[noreturn]] void RaiseUnreadable(std::int32_t paste, std::string named = {}) {
    AErrorState::Raise(AImportContourInfo::kCritical, AImportContourInfo::kErrorCode,
                       AImportContourInfo::kUnreadable + paste, std::move(named));
}

bool IsDigit(int c) { return c >= '0' && c <= '9'; }

void SkipWhiteSpace(std::istream& in) {
    while (std::isspace(in.peek()) != 0) in.get();
}

// The header lines before a count or a vertex line: names and icons are
// kept, every other line that starts with "#" and every empty line is
// passed over.
void ReadHeader(std::istream& in, AImportContourInfo& record) {
    for (int c = in.peek(); c == '\t' || c == '\n' || c == '\r' || c == ' '; c = in.peek()) in.get();
    static ADataHandler* const integers = ADataHandlerManager::FindByName("Integer");
    std::string line;
    for (int c = in.peek(); c == '#' || c == '\n'; c = in.peek()) {
        std::getline(in, line);
        if (line.size() <= kHeaderLength) continue;
        std::string head = line.substr(0, kHeaderLength);
        for (char& ch : head) {
            if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
        }
        if (head == kNameHeader) {
            record.SetPendingName(line.substr(kHeaderLength));
        } else if (head == kIconHeader) {
            GeneralValue icon;
            const bool number = integers->FromString(line.substr(kHeaderLength), icon, nullptr) != 0;
            record.SetPendingIcon(number && !icon.IsSpecial() ? icon.IntegerValue() : 0);
        }
    }
}

// A coordinate after any white space; false when none can be read or it is
// not a finite number (a project could not store it).
bool ReadCoordinate(std::istream& in, double& value) {
    SkipWhiteSpace(in);
    return numtext::ReadReal(in, value) && std::isfinite(value);
}

}  // namespace

// --- Writing ---

void AContourLayer::WriteExport(std::ostream& out, std::int32_t, std::int32_t selectedOnly, std::int32_t clipboard) {
    if (!family_) return;
    const APreferences& preferences = PreferencesOf(*this);
    const std::string delimiter = DelimiterText(clipboard != 0 ? preferences.copyDelimiter : preferences.exportDelimiter);
    const char* lineEnd = clipboard != 0 ? "\r\n" : "\n";
    const bool withName = preferences.copyName;
    const bool withIcon = preferences.copyIcon;
    const bool withValues = preferences.copyParameters;
    for (int i = 0; i < family_->ContourCount(); ++i) {
        AGraphicContour* contour = family_->GraphicContourAt(i);
        if (selectedOnly != 0 && contour->IsDragged(1) == 0) continue;
        if (i > 0) out << lineEnd;
        if (selectedOnly != 0 && contour->HasSelectedVertices() != 0 && contour->AllVerticesSelected() == 0) {
            const int runs = contour->CountSelectedRuns();
            for (int run = 0; run < runs; ++run) {
                if (run > 0) out << lineEnd;
                WriteContourText(out, *contour, contour->ExtractSelectedRun(run), delimiter, lineEnd, withName,
                                 withIcon, withValues);
            }
        } else {
            WriteContourText(out, *contour, contour->GetPolygon(), delimiter, lineEnd, withName, withIcon,
                             withValues);
        }
    }
}

void AContourLayer::WriteContourText(std::ostream& out, AGraphicContour& contour, const APolygon& polygon,
                                     const std::string& delimiter, const char* lineEnd, bool withName,
                                     bool withIcon, bool withValues) {
    AGraphicContourFamily& family = EnsureContourFamily();
    if (withName) out << "## Name:" << contour.GetName() << lineEnd;
    if (withIcon) out << "## Icon:" << family.GetContourIcon(&contour) << lineEnd;
    out << "# Points Count";
    if (withValues) out << delimiter << "Value";
    out << lineEnd << polygon.VertexCount();
    if (withValues) {
        const std::int32_t count = CountParameters(kLayerParameters);
        for (std::int32_t i = 0; i < count; ++i) {
            GeneralValue value;
            family.ValueForContour(value, this, GetParameterExpression(kLayerParameters, i), &contour, 1);
            out << delimiter;
            WriteValue(out, value, GetParameterHandler(kLayerParameters, i));
        }
    }
    out << lineEnd << "# X pos" << delimiter << "Y pos" << lineEnd;
    for (int i = 0; i < polygon.VertexCount(); ++i) {
        const ARealPoint p = polygon.GetVertex(i);
        out << p.x << delimiter << p.y << lineEnd;
    }
}

// --- Reading ---

AObject* AContourLayer::Import(std::istream& in, std::int32_t, ARealRect& extent, std::int32_t paste,
                               std::int64_t, std::int32_t, const std::string* path) {
    return ImportContours(in, extent, paste != 0 ? 1 : 0, path != nullptr ? -1 : 0);
}

AImportContourInfo* AContourLayer::ImportContours(std::istream& in, ARealRect& extent, std::int32_t paste,
                                                  std::int32_t progress) {
    // Text that a picture layer wrote.
    if (in.peek() == '*') return ImportPDL(in, extent, paste);
    Changed(kSuspendUpdates);
    EVENT_Update();
    APolygon work;
    AProgressDialog* dialog = nullptr;
    std::unique_ptr<AImportContourInfo> record;
    std::int64_t blocks = 0;
    std::int64_t notRead = 0;
    auto closeDialog = [&] {
        if (dialog != nullptr) dialog->Close(0);
        dialog = nullptr;
    };
    kit::CatchFrame(
        [&] {
            if (progress < 0) dialog = new AProgressDialog(kProgressTitle, 0, 1);
            record = std::make_unique<AImportContourInfo>(this);
            record->SetValueSeparators(ValueSeparators(PreferencesOf(*this)));
            for (;;) {
                work.Clear();
                record->Reset();
                ReadHeader(in, *record);
                SkipWhiteSpace(in);
                std::int32_t count = 0;
                if (in.fail() || !numtext::ReadInteger(in, count)) {
                    // Text where a count belongs ends the reading: the
                    // contours before it stay, and the lines from it on are
                    // told of.
                    in.clear(in.rdstate() & ~std::ios::failbit);
                    if (!in.bad()) notRead = ATextNumberReader(in).CountLinesLeft();
                    break;
                }
                ++blocks;
                // A count below 0, or one with a fraction or an exponent,
                // is no count: read as one it would leave a block empty and
                // its vertices for counts, or its fraction for a value.
                if (count < 0 || in.peek() == '.' || in.peek() == 'e' || in.peek() == 'E') {
                    std::string written = std::to_string(count);
                    for (int c = in.peek(); c != std::char_traits<char>::eof() && std::isspace(c) == 0; c = in.peek()) {
                        written += static_cast<char>(in.get());
                    }
                    RaiseUnreadable(paste, " Contour " + std::to_string(blocks) + ": \"" + written +
                                               "\" is no count of points.");
                }
                const int next = in.peek();
                if (next != std::char_traits<char>::eof() && !IsDigit(next) && next != '\n' && next != '"') {
                    in.get();
                }
                record->ReadValues(in, paste);
                SkipRestOfLine(in);
                ReadHeader(in, *record);
                if (dialog != nullptr) dialog->Step(1.0);
                for (std::int32_t v = 0; v < count; ++v) {
                    ReadHeader(in, *record);
                    ARealPoint p;
                    if (!ReadCoordinate(in, p.x)) RaiseUnreadable(paste);
                    if (!IsDigit(in.peek())) in.get();
                    if (!ReadCoordinate(in, p.y)) RaiseUnreadable(paste);
                    SkipRestOfLine(in);
                    const int last = work.VertexCount() - 1;
                    if (last < 0 || work.GetVertex(last).x != p.x || work.GetVertex(last).y != p.y) {
                        work.AppendVertex(p);
                    }
                }
                // Only a contour made widens the extent: a refused one
                // may lie farther out than a drawing can reach.
                if (record->AddContour(work) != 0) {
                    for (int v = 0; v < work.VertexCount(); ++v) extent.IncludePoint(work.GetVertex(v));
                }
                // A count line that the text ends in leaves nothing to read.
                in.clear(in.rdstate() & ~std::ios::failbit);
                if (in.peek() == std::char_traits<char>::eof()) break;
            }
            if (record->CreatedCount() > 0) RearrangeContours();
            record->ReportProblems(paste);
            if (notRead > 0) datafiles::ReportLinesNotRead(notRead, blocks, "contours");
        },
        [&] {
            if (record) record->Undo();
            record.reset();
            closeDialog();
            Changed(kResumeObjectsAdded);
            return kit::FrameEnd::Propagate;
        });
    closeDialog();
    record->Finish();
    Changed(kResumeObjectsAdded);
    return record.release();
}

AImportContourInfo* AContourLayer::ImportPDL(std::istream& in, ARealRect& extent, std::int32_t paste) {
    EVENT_Update();
    std::unique_ptr<AImportContourInfo> record;
    kit::CatchFrame(
        [&] {
            Changed(kSuspendUpdates);
            record = std::make_unique<AImportContourInfo>(this);
            const double step = PreferencesOf(*this).arcSpliceAngle * 57.29577951308232;
            APDLContourParser parser(paste, step, extent);
            AResourceParser reader(parser);
            in.get();
            reader.ParseStream(in, record.get());
            if (record->CreatedCount() > 0) RearrangeContours();
            record->ReportProblems(paste);
        },
        [&] {
            if (record) record->Undo();
            record.reset();
            Changed(kResumeObjectsAdded);
            return kit::FrameEnd::Propagate;
        });
    record->Finish();
    Changed(kResumeObjectsAdded);
    return record.release();
}

void AContourLayer::UndoImport(AObject* record) {
    if (auto* contours = dynamic_cast<AImportContourInfo*>(record)) contours->Undo();
}

void AContourLayer::RedoImport(AObject* record) {
    if (auto* contours = dynamic_cast<AImportContourInfo*>(record)) contours->Redo();
}
