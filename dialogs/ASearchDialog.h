// The search dialog "dSearchDBox": edits one layer's search request.  It
// shows the tests that fit the objects searched (mesh elements or nodes,
// grid blocks, contours), three parameter criteria whose controls follow the
// type of the chosen parameter, the icon list and the three ways a result
// changes the selection.  A search command opens it, runs it modally and
// reads the request back with StoreRequest.
#pragma once

#include "framework/ADialogBox.h"

#include <cstdint>
#include <string>

class ALayer;
class AParameterRequest;
class ASearchRequest;

class ASearchDialog : public ADialogBox {
public:
    // Sets the request's searchFor to the object kind (0 elements, 1 nodes,
    // 2 grid blocks, 3 contours).
    ASearchDialog(const std::string& module, const std::string& resource, ALayer* layer, std::int32_t objectKind,
                  ASearchRequest* request);
    ~ASearchDialog() override;

    // Fills the icon box from "mIconsMenu", then every control from the
    // request, then binds the controls.
    void OpenWindow() override;

    virtual ASearchRequest* GetRequest() { return fRequest; }
    virtual void SetUp();
    virtual void LoadCriterion(AParameterRequest& criterion, const std::string& row);
    virtual void StoreRequest();
    virtual void StoreCriterion(AParameterRequest& criterion, const std::string& row);
    virtual void SearchForChanged(AOIWidget* child, std::intptr_t value);
    virtual void Param1Touched(AOIWidget* child, std::intptr_t value);
    virtual void Param2Touched(AOIWidget* child, std::intptr_t value);
    virtual void Param3Touched(AOIWidget* child, std::intptr_t value);
    virtual void NameTouched(AOIWidget* child, std::intptr_t value);
    virtual void IconTouched(AOIWidget* child, std::intptr_t value);
    virtual void ContourTouched(AOIWidget* child, std::intptr_t value);
    virtual void BoundaryTouched(AOIWidget* child, std::intptr_t value);
    virtual void NumberTouched(AOIWidget* child, std::intptr_t value);
    virtual void Number2Touched(AOIWidget* child, std::intptr_t value);
    virtual void ParamLabelChanged(AOIWidget* child, std::intptr_t value);
    virtual void RefreshCriterionRow(AParameterRequest& criterion, const std::string& row);
    virtual void RangeTypeChanged(AOIWidget* child, std::intptr_t value);

    std::int32_t HasNoParams() const { return fHasNoParams; }
    // The icon box's entry that stands for "no icon".
    static constexpr int kNoIconEntry = 11;

private:
    // The three result buttons act as one group.
    void ResultChosen(AOIWidget* child, std::intptr_t value);
    // Fills the fixed choices of the combo boxes from their string lists.
    void FillChoices();
    // The touched handler of row "1" to "3".
    void RowTouched(const std::string& row);
    AParameterRequest& CriterionOfRow(const std::string& row);
    void ShowIf(const std::string& fullName, bool shown);
    // The flag of a two-entry "is / is not" combo: 1 at entry 0.
    std::int32_t FlagOf(const std::string& combo) { return GetComboIndex(combo) == 0 ? 1 : 0; }

    ALayer* fLayer;
    ASearchRequest* fRequest;
    std::int32_t fHasNoParams = 0;
};

// Each search command kind makes the dialog of its own kind.
class ASearchMeshDialog : public ASearchDialog {
public:
    using ASearchDialog::ASearchDialog;
};

class ASearchGridDialog : public ASearchDialog {
public:
    using ASearchDialog::ASearchDialog;
};

class ASearchContourDialog : public ASearchDialog {
public:
    using ASearchDialog::ASearchDialog;
};
