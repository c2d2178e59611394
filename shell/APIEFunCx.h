// The expression functions of the plug-ins (category 1): every project's
// root layer makes one while it sets up its root function contexts, so that
// plug-in functions can be called from every expression of the project.  It
// is filled once, when it is made, from the loaded plug-ins and the
// project's document type: a function restricted to a document type (from
// record version 2) belongs only to projects of that type, and one
// restricted with a null type name to none.  The expression editor lists
// them under "PIEs".
#pragma once

#include "expression/AStringMapFunCx.h"

#include <string>

class APIEFunCx : public AStringMapFunCx {
public:
    // documentTypeName: the name of the project's document-type record, ""
    // for a project without one.
    APIEFunCx(ALayer* rootLayer, const std::string& documentTypeName);
    ~APIEFunCx() override;

    void CategoryName(std::string& out) override;

    // Whether the function of the record belongs to projects of the type.
    static bool BelongsTo(const PlugInFunctionRecord& record, const std::string& documentTypeName);
};
