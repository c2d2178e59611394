// A child process of the layers dialog's tests (PasteUnderMemoryLimit in
// tests/dialogs/LayerPasteMemoryTest.cpp): a new project, headless, whose
// layers dialog (command 520, through the application's main loop) pastes a
// layer whose parameter's formula is a sum of the megabytes given, with the
// memory that the program may take from the click on Paste held to the
// limit given (MemoryLimit.h says how).
//
// It writes one line for each alert the program showed ("alert <text>"),
// then "pasted" when the project has the pasted layer with its formula, or
// "unchanged" when the project's file would hold what it held before, or
// "changed".  Exit status 0 when the main loop ended as it should, whatever
// the paste did; 1 when an exception left it.
#include "dialogs/ADialogServices.h"
#include "dialogs/ALayersDialog.h"
#include "dialogs/LayersDialogTypes.h"
#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"
#include "document/project/ADoLayersDialogCommand.h"
#include "document/project/AMeshDocument.h"
#include "expression/AExpression.h"
#include "framework/AApplication.h"
#include "framework/Commands.h"
#include "framework/base/AFileStream.h"
#include "framework/base/AMemoryFile.h"
#include "kit/dialogs/answers.h"
#include "kit/events/event.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "kit/platform/clipboard.h"
#include "kit/testing/testing.h"
#include "tests/children/ChildProgram.h"
#include "tests/children/MemoryLimit.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The project as its file would hold it.
std::vector<char> SavedBytes(AMeshDocument& project) {
    AMemoryFile file;
    {
        AFileStream stream(file, AStream::kWriteMode);
        project.Write(stream);
        stream.Flush();
    }
    return file.Bytes();
}

// An information layer "Long" whose layer parameter is "1+1+...+1" of about
// the bytes given, as the layers dialog's copy writes it.
std::string LongLayerText(std::size_t bytes, std::string& formula) {
    formula.reserve(bytes + 1);
    formula = "1";
    while (formula.size() + 2 <= bytes) formula += "+1";
    return "Layer:\r\n{\r\n\tName: \"Long\"\r\n\tUnits: \"\"\r\n\tType: \"Information\"\r\n\tVisible: Yes\r\n"
           "\tParameter: \r\n\t{\r\n\t\tName: \"K\"\r\n\t\tUnits: \"\"\r\n\t\tValue Type: Real\r\n\t\tValue: \"" +
           formula + "\"\r\n\t\tParameter Type: Layer\r\n\t}\r\n}\r\n";
}

// The person: each step when the program waits for input; an alert is
// answered with its first button.
class Steps : public kit::InputSupplier {
public:
    std::vector<std::function<void()>> steps;
    bool Supply(kit::Need need) override {
        if (need == kit::Need::Alert && !kit::dialogs::Alerts().empty()) {
            const std::vector<std::string>& buttons = kit::dialogs::Alerts().back().buttons;
            if (buttons.empty()) return false;
            kit::dialogs::QueueAlertAnswer({0, buttons.front()});
            return true;
        }
        if (need != kit::Need::Input || next_ >= steps.size()) return false;
        steps[next_++]();
        return true;
    }

private:
    std::size_t next_ = 0;
};

kit::Widget* DialogChild(const char* name) {
    kit::Window* dialog = kit::testing::FindWindow(ALayersDialog::kResourceName);
    return dialog != nullptr ? kit::testing::FindChild(dialog, name) : nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: paste_under_memory_limit <limit megabytes> <formula megabytes>\n", stderr);
        return 2;
    }
    const std::size_t limit = std::strtoull(argv[1], nullptr, 10) << 20;
    const std::size_t formulaBytes = std::strtoull(argv[2], nullptr, 10) << 20;

    childprogram::Prepare();
    AApplication application;
    childprogram::Start(application);
    ADialogServices::InstallOnce();
    AMeshDocument* document = childprogram::NewProject(application);
    // The project as a layers dialog closed with OK leaves it, without a
    // paste: the first opening of the dialog, which is closed at once.
    std::vector<char> before;

    std::string formula;
    kit::clipboard::SetText(LongLayerText(formulaBytes, formula));

    Steps person;
    bool armed = false;
    person.steps = {[&] { kit::testing::Click(DialogChild("Ok*TButton")); },
                    [&] {
                        before = SavedBytes(*document);
                        armed = memorylimit::Arm(limit);
                        kit::testing::Click(DialogChild(layersdialog::kPasteButton));
                    },
                    [&] {
                        // The paste went through: the dialog waits for OK.
                        memorylimit::Disarm();
                        kit::testing::Click(DialogChild("Ok*TButton"));
                    }};
    kit::SetInputSupplier(&person);
    application.PostCommand(new ADoLayersDialogCommand(cmd::kLayersDialog, document));
    application.PostCommand(new ADoLayersDialogCommand(cmd::kLayersDialog, document));
    application.PostCommand(new childprogram::StopCommand(&application));
    const int status = childprogram::RunMainLoop(application);
    kit::SetInputSupplier(nullptr);
    if (!armed) {
        std::puts("the memory could not be limited");
        return 2;
    }

    childprogram::PrintAlerts();
    ALayer* pasted = document->GetLayerManager()->FindLayerByName("Long");
    std::string text;
    if (pasted != nullptr && pasted->CountParameters(ALayer::kLayerParameters) == 1) {
        pasted->GetParameterExpression(ALayer::kLayerParameters, 0)->GetText(text);
    }
    if (text == formula) {
        std::puts("pasted");
    } else {
        std::puts(SavedBytes(*document) == before ? "unchanged" : "changed");
    }
    childprogram::Close(application, document);
    return status;
}
