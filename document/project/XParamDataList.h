// What the parameter-values dialog asks of the list it shows its rows in
// ("LayersData*LayersDataList"): the list itself belongs to the dialogs
// library, which registers it under its kit class name.
#pragma once

#include <cstdint>

class AInfoDialog;
class AObject;

class XParamDataList {
public:
    virtual ~XParamDataList();

    // The dialog opens: the list learns its dialog, the owner (a layer or
    // the project: it leads to the time manager) and the caller's word.
    virtual void AttachDialog(AInfoDialog* dialog, AObject* owner, std::intptr_t word) = 0;
    // The width of a column, and making it that wide.
    virtual int ColumnWidth(int column) = 0;
    virtual void SetColumnWidth(int column, int width) = 0;
};
