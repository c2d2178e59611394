/*
 * Moves a search request between its owner and the controls of the dialog. OpenWindow fills the
 * fixed combo boxes, lets SetUp show the request and then attaches the handlers; StoreRequest
 * reads the controls back when the caller asks. The look of a criterion row depends on the type of
 * its parameter: RefreshCriterionRow picks the controls for it, LoadCriterion fills them and
 * StoreCriterion reads the same ones. A handler that sees a control used also lights the check
 * mark of its test, so the user need not switch the test on separately.
 */
#include "dialogs/ASearchDialog.h"

#include "document/layers/ALayer.h"
#include "document/layers/ALayerInfo.h"
#include "document/layers/AParameterRequest.h"
#include "document/layers/ASearchRequest.h"
#include "framework/ACBoxView.h"
#include "framework/AOIWidget.h"
#include "infolayers/AGraphicContourFamily.h"
#include "kit/res/res.h"

#include <array>
#include <cassert>

namespace {

constexpr const char* kModule = "DialogMod";
// Rows are named by digits because the digit is part of their controls' names; CriterionOfRow
// turns it back into an index counted from 0.
constexpr std::array<const char*, 3> kRows = {"1", "2", "3"};
constexpr int kClick = AOIWidget::kChildClick;

// The object kinds of searchFor.
constexpr std::int32_t kElements = 0;
constexpr std::int32_t kNodes = 1;
constexpr std::int32_t kBlocks = 2;
constexpr std::int32_t kContours = 3;

// The parameter kinds that the criteria may name, by object kind.
constexpr std::int32_t kElementKinds = 48;
constexpr std::int32_t kNodeKinds = 80;
constexpr std::int32_t kBlockKinds = 144;
constexpr std::int32_t kLayerKinds = 16;

// The fixed choices of the combo boxes: each box and its string list of
// "DialogMod", whose entries are in the order the request's codes count.
struct Choices {
    const char* combo;
    const char* list;
};
// In the yes-or-no lists entry 0 is the positive choice and entry 1 the negative one; the code
// that shows the request's flags relies on that order.
constexpr Choices kChoices[] = {
    {"SearchFor", "sSearchObjects"},   {"AreBoundary", "sSearchAre"},  {"NameDoes", "sSearchDoes"},
    {"NameMatch", "sSearchMatch"},     {"IsNumber", "sSearchIs"},      {"NumRangeType", "sSearchRange"},
    {"IsNumber2", "sSearchIs"},        {"NumRangeType2", "sSearchRange"}, {"IsContour", "sSearchIs"},
    {"ContourType", "sSearchContourTypes"}, {"IconIs", "sSearchIs"},
};
// The same for every criterion row: the part before and after the row's
// index, and the list.
struct RowChoices {
    const char* before;
    const char* after;
    const char* list;
};
// "Param" and "Bool" around row 2 give "Param2Bool", so these parts must agree with the name
// functions below.
constexpr RowChoices kRowChoices[] = {
    {"IsParam", "", "sSearchIs"},         {"DoesParam", "", "sSearchDoes"}, {"Param", "Bool", "sSearchBoolean"},
    {"RangeType", "", "sSearchRange"},    {"RangeTypeStr", "", "sSearchMatch"},
};

// The names of a criterion row's controls (without class).
std::string Check(const std::string& row) { return "Param" + row; }
std::string ParamCombo(const std::string& row) { return "Param" + row + "Label"; }
std::string IsCombo(const std::string& row) { return "IsParam" + row; }
std::string DoesCombo(const std::string& row) { return "DoesParam" + row; }
std::string BoolCombo(const std::string& row) { return "Param" + row + "Bool"; }
std::string RangeCombo(const std::string& row) { return "RangeType" + row; }
std::string MatchCombo(const std::string& row) { return "RangeTypeStr" + row; }
std::string FromField(const std::string& row) { return "Param" + row + "From"; }
std::string TextField(const std::string& row) { return "Param" + row + "String"; }
std::string ToName(const std::string& row) { return "Param" + row + "To"; }

// Each value contains 16, which is used alone for contours: 48 is 16 + 32, 80 is 16 + 64 and 144
// is 16 + 128.
std::int32_t KindsFor(std::int32_t searchFor) {
    switch (searchFor) {
        case kElements: return kElementKinds;
        case kNodes: return kNodeKinds;
        case kBlocks: return kBlockKinds;
        default: return kLayerKinds;
    }
}

// The name of a child wrapper (its resource name).
std::string NameOf(AOIWidget* child) { return child != nullptr ? child->GetName() : std::string(); }

}  // namespace

// The request stays the caller's and must outlive the dialog, which writes into it from here on:
// the object kind is set at once. The three rows need at least three criteria.
ASearchDialog::ASearchDialog(const std::string& module, const std::string& resource, ALayer* layer,
                             std::int32_t objectKind, ASearchRequest* request)
    : ADialogBox(nullptr, 0, module, resource), fLayer(layer), fRequest(request) {
    assert(fRequest != nullptr && fRequest->CountCriteria() >= kRows.size());
    fRequest->searchFor = objectKind;
}

ASearchDialog::~ASearchDialog() = default;

void ASearchDialog::OpenWindow() {
    ADialogBox::OpenWindow();
    // The combo boxes need their entries before SetUp can select among them.
    FillChoices();
    AGraphicContourFamily::FillIconBox(*this);
    SetUp();

    SetChildHandlerSelf("SearchFor*CBox", &ASearchDialog::SearchForChanged, kClick);
    using Handler = void (ASearchDialog::*)(AOIWidget*, std::intptr_t);
    // Handlers get the widget but no row number, so each row has a method of its own; the order
    // here must follow kRows.
    constexpr std::array<Handler, 3> touched = {&ASearchDialog::Param1Touched, &ASearchDialog::Param2Touched,
                                                &ASearchDialog::Param3Touched};
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        const std::string row = kRows[i];
        // The parameter combo has its own handler because a new parameter changes the row's
        // controls, not just its check mark.
        SetChildHandlerSelf(ParamCombo(row) + "*CBox", &ASearchDialog::ParamLabelChanged, kClick);
        for (const std::string& name : {IsCombo(row) + "*CBox", DoesCombo(row) + "*CBox", BoolCombo(row) + "*CBox",
                                        FromField(row) + "*TField", TextField(row) + "*TField",
                                        ToName(row) + "*TField"}) {
            SetChildHandlerSelf(name, touched[i], kClick);
        }
        SetChildHandlerSelf(RangeCombo(row) + "*CBox", &ASearchDialog::RangeTypeChanged, kClick);
        SetChildHandlerSelf(MatchCombo(row) + "*CBox", &ASearchDialog::RangeTypeChanged, kClick);
    }
    SetChildHandlerSelf("NumRangeType*CBox", &ASearchDialog::RangeTypeChanged, kClick);
    SetChildHandlerSelf("NumRangeType2*CBox", &ASearchDialog::RangeTypeChanged, kClick);
    for (const char* name : {"NameDoes*CBox", "NameMatch*CBox", "Name*TField"})
        SetChildHandlerSelf(name, &ASearchDialog::NameTouched, kClick);
    for (const char* name : {"IconIs*CBox", "Icons*CBox"}) SetChildHandlerSelf(name, &ASearchDialog::IconTouched, kClick);
    for (const char* name : {"IsContour*CBox", "ContourType*CBox"})
        SetChildHandlerSelf(name, &ASearchDialog::ContourTouched, kClick);
    SetChildHandlerSelf("AreBoundary*CBox", &ASearchDialog::BoundaryTouched, kClick);
    for (const char* name : {"IsNumber*CBox", "NumberFrom*TField", "NumberTo*TField"})
        SetChildHandlerSelf(name, &ASearchDialog::NumberTouched, kClick);
    for (const char* name : {"IsNumber2*CBox", "Number2From*TField", "Number2To*TField"})
        SetChildHandlerSelf(name, &ASearchDialog::Number2Touched, kClick);
    for (const char* name : {"ReplaceSel*TButton", "AddSel*TButton", "RemoveSel*TButton"})
        SetChildHandlerSelf(name, &ASearchDialog::ResultChosen, kClick);
}

// String list entries count from 1 and combo values from 0, so entry 3 gets the value 2. A string
// that cannot be read becomes an empty item, which keeps the later entries in step with their
// codes. A combo box that the window lacks is skipped.
void ASearchDialog::FillChoices() {
    const auto fill = [this](const std::string& combo, const char* list) {
        ACBoxView* box = ComboChild(combo);
        if (box == nullptr) return;
        box->RemoveAllItems();
        const int count = kit::res::StringListCount(kModule, list);
        for (int i = 1; i <= count; ++i) {
            box->AddItem(kit::res::StringListEntry(kModule, list, i).value_or(""), i - 1, -1);
        }
        SelectComboIndex(combo, 0);
    };
    for (const Choices& choices : kChoices) fill(choices.combo, choices.list);
    for (const char* row : kRows) {
        for (const RowChoices& choices : kRowChoices) fill(std::string(choices.before) + row + choices.after, choices.list);
    }
}

void ASearchDialog::ShowIf(const std::string& fullName, bool shown) {
    if (shown) {
        ShowChild(fullName);
    } else {
        HideChild(fullName);
    }
}

// Row "2" gives '2' - '1' = 1, the second criterion.
AParameterRequest& ASearchDialog::CriterionOfRow(const std::string& row) {
    const std::size_t index = static_cast<std::size_t>(row[0] - '1');
    assert(index < kRows.size());
    return fRequest->Criterion(index);
}

// Shows the whole request, and runs again when the object kind changes. The parameter kinds must
// be set first, because the counts, names and handlers further down are looked up by them.
void ASearchDialog::SetUp() {
    ASearchRequest& request = *fRequest;
    request.paramKinds = KindsFor(request.searchFor);
    const ALayerInfo& info = fLayer->GetLayerInfoConst();
    fHasNoParams = info.CountParameters(request.paramKinds) == 0 ? 1 : 0;
    if (fHasNoParams != 0) {
        HideChild("Parameters*Panel");
        ShowChild("NoParams*Panel");
        // StoreRequest skips the rows when there are no parameters, so a criterion left on from an
        // earlier search has to be switched off here.
        for (const char* row : kRows) CriterionOfRow(row).enabled = 0;
    } else {
        HideChild("NoParams*Panel");
        ShowChild("Parameters*Panel");
        const std::int32_t count = info.CountParameters(request.paramKinds);
        for (const char* row : kRows) {
            ACBoxView* combo = ComboChild(ParamCombo(row));
            if (combo == nullptr) continue;
            combo->RemoveAllItems();
            for (std::int32_t i = 0; i < count; ++i) combo->AddItem(info.GetParameterName(request.paramKinds, i), i, -1);
        }
        // Loading puts the request's parameters into the freshly filled combos; ParamLabelChanged
        // further down reads the names back from them to choose the controls.
        for (const char* row : kRows) LoadCriterion(CriterionOfRow(row), row);
    }

    std::string words[3];
    switch (request.searchFor) {
        case kElements:
        case kNodes:
            for (const char* shown : {"SearchFor*CBox", "That*TArea", "Name*Panel"}) ShowChild(shown);
            for (const char* hidden : {"SearchFor*TArea", "Number2*Panel", "Contour*Panel"}) HideChild(hidden);
            words[0] = request.searchFor == kElements ? "Element" : "Node";
            words[1] = "Number";
            words[2] = "***";
            SelectComboIndex("SearchFor", request.searchFor);
            break;
        case kBlocks:
            for (const char* shown : {"SearchFor*TArea", "Number2*Panel"}) ShowChild(shown);
            for (const char* hidden : {"SearchFor*CBox", "That*TArea", "Name*Panel", "Contour*Panel"})
                HideChild(hidden);
            words[0] = "Block";
            words[1] = "Column";
            words[2] = "Row";
            break;
        case kContours:
            for (const char* shown : {"SearchFor*TArea", "Name*Panel", "Contour*Panel"}) ShowChild(shown);
            for (const char* hidden : {"SearchFor*CBox", "That*TArea", "Number2*Panel"}) HideChild(hidden);
            words[0] = "Contour";
            words[1] = "***";
            words[2] = "***";
            break;
        default: break;
    }
    SubstitutePlaceholders(words[0], words[1], words[2], "");

    SetButtonSelected("Boundary", request.boundary);
    // A set flag selects the first entry: areBoundary 1 shows entry 0, and areBoundary 0 shows
    // entry 1.
    SelectComboIndex("AreBoundary", request.areBoundary != 0 ? 0 : 1);
    // The name panel is hidden for blocks, so its controls are left alone.
    if (request.searchFor != kBlocks) {
        SetButtonSelected("Name", request.name);
        SelectComboIndex("NameDoes", request.nameDoes != 0 ? 0 : 1);
        SelectComboIndex("NameMatch", request.nameMatch);
        SetFieldText("Name", request.namePattern);
    }
    SetButtonSelected("Number", request.number);
    SelectComboIndex("IsNumber", request.isNumber != 0 ? 0 : 1);
    SelectComboIndex("NumRangeType", request.numRangeType);
    SetFieldInteger("NumberFrom", request.numberFrom);
    SetFieldInteger("NumberTo", request.numberTo);
    SetButtonSelected("Number2", request.number2);
    SelectComboIndex("IsNumber2", request.isNumber2 != 0 ? 0 : 1);
    SelectComboIndex("NumRangeType2", request.numRangeType2);
    SetFieldInteger("Number2From", request.number2From);
    SetFieldInteger("Number2To", request.number2To);
    // The To controls appear only for range type 0; RangeTypeChanged keeps them in step later.
    ShowIf("NumberTo*TArea", request.numRangeType == 0);
    ShowIf("NumberTo*TField", request.numRangeType == 0);
    ShowIf("Number2To*TArea", request.numRangeType2 == 0);
    ShowIf("Number2To*TField", request.numRangeType2 == 0);
    // Without a widget no row counts as touched, so this call only refreshes the rows.
    if (fHasNoParams == 0) ParamLabelChanged(nullptr, 0);
    SetButtonSelected("Contour", request.contour);
    SelectComboIndex("IsContour", request.isContour != 0 ? 0 : 1);
    SelectComboIndex("ContourType", request.contourType);
    SetButtonSelected("Icon", request.icon);
    SelectComboIndex("IconIs", request.iconIs != 0 ? 0 : 1);
    // Icon numbers start at 1 and 0 means none: number 5 selects entry 4, and 0 selects
    // kNoIconEntry. StoreRequest turns this back.
    SelectComboIndex("Icons", request.iconNumber == 0 ? kNoIconEntry : request.iconNumber - 1);
    SetButtonSelected("ReplaceSel", request.selectionMode == 0 ? 1 : 0);
    SetButtonSelected("AddSel", request.selectionMode == 1 ? 1 : 0);
    SetButtonSelected("RemoveSel", request.selectionMode == 2 ? 1 : 0);
}

// The stored name can come from a search of another object kind. If the current kinds do not have
// it, the combo's first parameter takes its place, and the request is changed to agree with what
// is shown.
void ASearchDialog::LoadCriterion(AParameterRequest& criterion, const std::string& row) {
    const ALayerInfo& info = fLayer->GetLayerInfoConst();
    const std::int32_t kinds = fRequest->paramKinds;
    SetButtonSelected(Check(row), criterion.enabled);
    if (!criterion.paramName.empty() && info.ContainsParameterNamed(kinds, criterion.paramName) != 0) {
        SelectComboLabel(ParamCombo(row), criterion.paramName);
    } else {
        SelectFirstComboItem(ParamCombo(row));
        criterion.paramName = GetComboLabel(ParamCombo(row));
    }
    // Looked up again because the name may just have been replaced; the type questions below come
    // after it.
    criterion.dataHandler = info.GetParameterHandlerByName(kinds, criterion.paramName);
    const int entry = criterion.isParam == 1 ? 0 : 1;
    if (criterion.IsBoolean()) {
        SelectComboIndex(BoolCombo(row), entry);
    } else if (criterion.IsString()) {
        SelectComboIndex(DoesCombo(row), entry);
    } else {
        SelectComboIndex(IsCombo(row), entry);
    }
    // fromText serves both cases: a text criterion shows it in its String field, the others in
    // From.
    SetFieldText(criterion.IsString() ? TextField(row) : FromField(row), criterion.fromText);
    SetFieldText(ToName(row), criterion.toText);
}

// Three sets of controls share a row and the parameter's type picks one: numbers get the is, range
// and From controls, texts the does, match and String controls, and the rest the boolean combo. To
// joins them only for a number with range type 0. The values are loaded last, once the type is
// settled.
void ASearchDialog::RefreshCriterionRow(AParameterRequest& criterion, const std::string& row) {
    const std::string shown = GetComboLabel(ParamCombo(row));
    if (!shown.empty()) {
        criterion.paramName = shown;
    } else {
        ShowChild(RangeCombo(row) + "*CBox");
        HideChild(MatchCombo(row) + "*CBox");
    }
    if (!criterion.paramName.empty()) {
        criterion.dataHandler =
            fLayer->GetLayerInfoConst().GetParameterHandlerByName(fRequest->paramKinds, criterion.paramName);
    }
    const bool numeric = criterion.IsNumeric();
    const bool text = criterion.IsString();
    // rangeType serves both combos: for a number it is an entry of the range list, for a text one
    // of the match list.
    if (numeric) SelectComboIndex(RangeCombo(row), criterion.rangeType);
    if (text) SelectComboIndex(MatchCombo(row), criterion.rangeType);
    ShowIf(IsCombo(row) + "*CBox", numeric);
    ShowIf(RangeCombo(row) + "*CBox", numeric);
    ShowIf(FromField(row) + "*TField", numeric);
    ShowIf(DoesCombo(row) + "*CBox", text);
    ShowIf(MatchCombo(row) + "*CBox", text);
    ShowIf(TextField(row) + "*TField", text);
    ShowIf(BoolCombo(row) + "*CBox", !numeric && !text);
    ShowIf(ToName(row) + "*TArea", numeric && criterion.rangeType == 0);
    ShowIf(ToName(row) + "*TField", numeric && criterion.rangeType == 0);
    LoadCriterion(criterion, row);
}

// Values are read whether or not their test is switched on, so bounds and patterns survive a test
// being off.
void ASearchDialog::StoreRequest() {
    ASearchRequest& request = *fRequest;
    request.boundary = IsButtonSelected("Boundary");
    request.areBoundary = FlagOf("AreBoundary");
    request.name = IsButtonSelected("Name");
    request.nameDoes = FlagOf("NameDoes");
    request.nameMatch = GetComboIndex("NameMatch");
    std::string pattern;
    GetFieldText("Name", pattern);
    request.namePattern = ASearchRequest::UpperCased(pattern);
    // Starting from 0 defines the result even if GetFieldInteger stores nothing.
    const auto integer = [this](const char* field) {
        std::int32_t value = 0;
        GetFieldInteger(field, value);
        return value;
    };
    request.number = IsButtonSelected("Number");
    request.isNumber = FlagOf("IsNumber");
    request.numRangeType = GetComboIndex("NumRangeType");
    request.numberFrom = integer("NumberFrom");
    request.numberTo = integer("NumberTo");
    request.number2 = IsButtonSelected("Number2");
    request.isNumber2 = FlagOf("IsNumber2");
    request.numRangeType2 = GetComboIndex("NumRangeType2");
    request.number2From = integer("Number2From");
    request.number2To = integer("Number2To");
    if (fHasNoParams == 0) {
        for (const char* row : kRows) StoreCriterion(CriterionOfRow(row), row);
    }
    request.contour = IsButtonSelected("Contour");
    request.isContour = FlagOf("IsContour");
    request.contourType = GetComboIndex("ContourType");
    request.icon = IsButtonSelected("Icon");
    request.iconIs = FlagOf("IconIs");
    const int icon = GetComboIndex("Icons");
    request.iconNumber = static_cast<std::int16_t>(icon == kNoIconEntry ? 0 : icon + 1);
    // With none of the three buttons lit the mode keeps its earlier value.
    if (IsButtonSelected("ReplaceSel") != 0) {
        request.selectionMode = 0;
    } else if (IsButtonSelected("AddSel") != 0) {
        request.selectionMode = 1;
    } else if (IsButtonSelected("RemoveSel") != 0) {
        request.selectionMode = 2;
    }
}

// Only entry 1 is negative: entry 0 gives isParam 1 and entry 1 gives 0. A boolean criterion keeps
// its rangeType, as it has no combo for one.
void ASearchDialog::StoreCriterion(AParameterRequest& criterion, const std::string& row) {
    criterion.enabled = IsButtonSelected(Check(row));
    criterion.paramName = GetComboLabel(ParamCombo(row));
    if (criterion.IsBoolean()) {
        criterion.isParam = GetComboIndex(BoolCombo(row)) != 1 ? 1 : 0;
    } else if (criterion.IsString()) {
        criterion.isParam = GetComboIndex(DoesCombo(row)) != 1 ? 1 : 0;
        criterion.rangeType = GetComboIndex(MatchCombo(row));
    } else {
        criterion.isParam = GetComboIndex(IsCombo(row)) != 1 ? 1 : 0;
        if (criterion.IsNumeric()) criterion.rangeType = GetComboIndex(RangeCombo(row));
    }
    GetFieldText(criterion.IsString() ? TextField(row) : FromField(row), criterion.fromText);
    GetFieldText(ToName(row), criterion.toText);
    // ASearchCommand::DoIt checks the ranges straight after StoreRequest, before the search
    // prepares the criteria again.
    criterion.Prepare();
}

// The edits are stored before the kind changes, because SetUp rewrites the controls from the
// request. Entry 0 means elements and another entry nodes.
void ASearchDialog::SearchForChanged(AOIWidget*, std::intptr_t) {
    if (GetComboLabel("SearchFor").empty()) return;
    StoreRequest();
    fRequest->searchFor = GetComboIndex("SearchFor") != 0 ? kNodes : kElements;
    SetUp();
}

// The request is marked as well as the check box, because a refresh sets the box from
// criterion.enabled and would otherwise put the mark out again.
void ASearchDialog::RowTouched(const std::string& row) {
    SetButtonSelected(Check(row), 1);
    CriterionOfRow(row).enabled = 1;
}

void ASearchDialog::Param1Touched(AOIWidget*, std::intptr_t) { RowTouched("1"); }
void ASearchDialog::Param2Touched(AOIWidget*, std::intptr_t) { RowTouched("2"); }
void ASearchDialog::Param3Touched(AOIWidget*, std::intptr_t) { RowTouched("3"); }
// This handler and the five after it light only the button; StoreRequest carries its state into
// the request later.
void ASearchDialog::NameTouched(AOIWidget*, std::intptr_t) { SetButtonSelected("Name", 1); }
void ASearchDialog::IconTouched(AOIWidget*, std::intptr_t) { SetButtonSelected("Icon", 1); }
void ASearchDialog::ContourTouched(AOIWidget*, std::intptr_t) { SetButtonSelected("Contour", 1); }
void ASearchDialog::BoundaryTouched(AOIWidget*, std::intptr_t) { SetButtonSelected("Boundary", 1); }
void ASearchDialog::NumberTouched(AOIWidget*, std::intptr_t) { SetButtonSelected("Number", 1); }
void ASearchDialog::Number2Touched(AOIWidget*, std::intptr_t) { SetButtonSelected("Number2", 1); }

// A newly chosen parameter starts at range type 0, since the old code may belong to the other
// list: entry 2 of the range list is not entry 2 of the match list. Then the rows are all
// refreshed, also on SetUp's call with a null widget, whose empty name fits no row.
void ASearchDialog::ParamLabelChanged(AOIWidget* child, std::intptr_t) {
    const std::string name = NameOf(child);
    for (const char* row : kRows) {
        if (name == ParamCombo(row) + "*CBox") {
            RowTouched(row);
            CriterionOfRow(row).rangeType = 0;
        }
    }
    for (const char* row : kRows) RefreshCriterionRow(CriterionOfRow(row), row);
}

// The range combos are read again whichever one changed; the widget's name only decides, at the
// end, which test gets its check mark. A combo with an empty label leaves the stored type alone.
void ASearchDialog::RangeTypeChanged(AOIWidget* child, std::intptr_t) {
    ASearchRequest& request = *fRequest;
    if (!GetComboLabel("NumRangeType").empty()) {
        request.numRangeType = GetComboIndex("NumRangeType");
        ShowIf("NumberTo*TArea", request.numRangeType == 0);
        ShowIf("NumberTo*TField", request.numRangeType == 0);
    }
    if (!GetComboLabel("NumRangeType2").empty()) {
        request.numRangeType2 = GetComboIndex("NumRangeType2");
        ShowIf("Number2To*TArea", request.numRangeType2 == 0);
        ShowIf("Number2To*TField", request.numRangeType2 == 0);
    }
    for (const char* row : kRows) {
        if (GetComboLabel(RangeCombo(row)).empty()) continue;
        AParameterRequest& criterion = CriterionOfRow(row);
        const int entry = GetComboIndex(RangeCombo(row));
        // A text criterion keeps the kind its match box shows.
        if (criterion.IsNumeric()) criterion.rangeType = entry;
        const bool to = criterion.IsNumeric() && entry == 0;
        ShowIf(ToName(row) + "*TArea", to);
        ShowIf(ToName(row) + "*TField", to);
    }
    const std::string name = NameOf(child);
    for (const char* row : kRows) {
        if (name == RangeCombo(row) + "*CBox" || name == MatchCombo(row) + "*CBox") RowTouched(row);
    }
    if (name == "NumRangeType*CBox") NumberTouched(child, 0);
    if (name == "NumRangeType2*CBox") Number2Touched(child, 0);
}

// The three buttons act as one group: a click on "AddSel*TButton" lights AddSel and puts out
// ReplaceSel and RemoveSel, and a second click on it leaves it lit.
void ASearchDialog::ResultChosen(AOIWidget* child, std::intptr_t) {
    const std::string name = NameOf(child);
    for (const char* button : {"ReplaceSel", "AddSel", "RemoveSel"}) {
        SetButtonSelected(button, name == std::string(button) + "*TButton" ? 1 : 0);
    }
}
