// The expression editor on one expression text, for a layer and a value
// type.  This one shows nothing yet: it ends at once with OK and answers the
// text it was made on, so that the lists that open it keep their cells.
#pragma once

#include <string>

class ADataHandler;
class ALayer;

class AExprDialog {
public:
    AExprDialog(std::string text, ALayer* layer, ADataHandler* type)
        : fText(std::move(text)), fLayer(layer), fType(type) {}

    // 1 when the user ended with OK.
    int RunModal() { return 1; }
    // The edited expression text.
    const std::string& GetText() const { return fText; }
    ALayer* GetLayer() const { return fLayer; }
    ADataHandler* GetType() const { return fType; }

private:
    std::string fText;
    ALayer* fLayer;
    ADataHandler* fType;
};
