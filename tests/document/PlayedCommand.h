// A document dialog command whose one dialog turn is played by a step: the
// step works the dialog's fields and lists and answers as OK (1) or Cancel
// (0) would.
#pragma once

#include "framework/ADialogBox.h"

#include <functional>

class AMeshDocument;

namespace projecttest {

template <class Command>
class Played : public Command {
public:
    Played(AMeshDocument* document, std::function<int(ADialogBox&)> step)
        : Command(0, document), step_(std::move(step)) {}
    int RunDialog(ADialogBox& dialog) override { return step_(dialog); }

private:
    std::function<int(ADialogBox&)> step_;
};

}  // namespace projecttest
