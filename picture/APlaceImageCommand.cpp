/*
 * Lets the user choose an image file, loads it and puts it into a picture layer as one undoable
 * command. DoIt runs Place inside a failure frame; Place creates the image, adds it to the layer
 * and takes the snapshot that UndoIt later restores. fOwnsImage tells who deletes the image: the
 * command after an undo or a failed placement, otherwise the container. Code that adds or removes
 * the image must therefore change the flag with it. UndoIt and RedoIt do nothing while there is no
 * image.
 */
#include "picture/APlaceImageCommand.h"

#include "document/commands/AImportLayerCommand.h"
#include "document/layers/AScaleManager.h"
#include "document/layers/XLayerDocument.h"
#include "framework/AFile.h"
#include "framework/AIcon.h"
#include "framework/AScroller.h"
#include "framework/Alerts.h"
#include "kit/core/err.h"
#include "kit/draw/image.h"
#include "picture/APictImage.h"
#include "picture/APictLayer.h"

APlaceImageCommand::APlaceImageCommand(std::int32_t number, APictLayer* layer) : fLayer(layer) {
    // A null layer is allowed: the command then has no next handler, and Place returns at once.
    ACommandHandler* next = layer != nullptr ? layer->GetNextHandler() : nullptr;
    InitCommand(number, next, true, true, next);
}

APlaceImageCommand::~APlaceImageCommand() {
    delete fSnapshot;
    // While the image is in the layer the container holds it, and deleting it here as well would
    // free it twice.
    if (fOwnsImage) delete fImage;
}

void APlaceImageCommand::GetName(std::string& name, bool) const { name = "Place Image"; }

namespace {

// Memory that runs out while the image is taken back or put again passes
// on to the command's frames, which show the memory alert.
kit::FrameEnd PassOnMemory(const kit::ErrorRecord& record) {
    return kit::IsOutOfMemory(record) ? kit::FrameEnd::Propagate : kit::FrameEnd::Recover;
}

}  // namespace

void APlaceImageCommand::DoIt() {
    kit::CatchFrame([this] { Place(); },
                    [this] {
                        // Nothing stays half placed.
                        if (fImage != nullptr && !fOwnsImage) {
                            // The clean-up has a quiet frame of its own, so that a second failure
                            // in it does not take the place of the first, which is still to be
                            // passed on.
                            kit::QuietFrame([this] {
                                fImage->InvalidateBounds(fLayer);
                                fLayer->RemoveFromContainer(fImage);
                            });
                            fOwnsImage = true;
                        }
                        SetCanUndo(false);
                        // The error is told, never swallowed: the memory
                        // alert when memory ran out.
                        return kit::FrameEnd::Propagate;
                    });
}

void APlaceImageCommand::Place() {
    if (fLayer == nullptr) return;
    fFile.reset(NewFileForCommand(*fLayer, GetCommandNumber()));
    // When no file is chosen the command ends without an error; fImage stays null, which turns
    // UndoIt and RedoIt into no-ops.
    if (fFile == nullptr || fFile->ChooseExistingFile("Choose an imag to place:", std::string()) == 0) {
        fFile.reset();
        return;
    }
    AIcon icon;
    if (AScaleManager* scale = fLayer->GetScaleManager()) {
        icon.fWord1 = static_cast<std::int16_t>(scale->GetHorizontalDirection());
        icon.fWord2 = static_cast<std::int16_t>(scale->GetVerticalDirection());
    }
    // The middle of what the window shows.
    ALocalPoint centre;
    if (auto* scroller = dynamic_cast<AScroller*>(fLayer->FindScroller(0))) {
        scroller->GetViewCenter(centre);
    } else {
        ALocalRect visible;
        fLayer->GetVisibleRect(visible);
        centre = ALocalPoint{visible.x + visible.width / 2, visible.y + visible.height / 2};
    }
    kit::ErrorRecord failure;
    const int loaded = icon.LoadFromFile(*fFile, &failure);
    // Closed before the result is looked at, so that the failure path and the success path both
    // leave the file closed.
    fFile->Close();
    if (loaded == 0) {
        if (failure.code == kit::kImageReadFailed && !failure.args[1].empty()) {
            // The file did not open: a named pipe or a device is no picture.
            CriticalOkAlert(CannotOpenText(fFile->GetPath(), failure.args[1]));
        } else if (failure.code == kit::kImageTooLarge) {
            CriticalOkAlert(APictImage::TooLargeText("The picture \"" + fFile->GetFileName() + "\"", failure.args[1],
                                                     failure.args[2]) +
                            " It was not placed.");
        } else {
            CriticalOkAlert(kUnreadable);
        }
        return;
    }
    std::int16_t width = 0;
    std::int16_t height = 0;
    icon.GetSize(width, height);
    ARealRect rect;
    // The rectangle is laid out in pixels and only then converted, which gives the image its own
    // pixel size at the present scale. With the centre at (400, 300), an image of 200 by 100 gets
    // the pixel rectangle x 300, y 250, 200 by 100.
    fLayer->ScreenRectToReal(ALocalRect{centre.x - width / 2, centre.y - height / 2, width, height}, rect);
    fImage = new APictImage(icon, rect);
    fLayer->AddToContainer(fImage);
    if (XLayerDocument* document = fLayer->GetLayerDocument()) document->IncludeInDrawing(rect, 0);
    // Taken before SelectOnlyImage, since it must hold the former selection, and after the image
    // was added, since UndoIt restores it while the image is still in the container.
    fSnapshot = fLayer->GetContainer().TakeSnapshot(nullptr);
    SelectOnlyImage();
}

void APlaceImageCommand::SelectOnlyImage() {
    fLayer->GetContainer().DeselectAll(fLayer, 0);
    fImage->InvalidateBounds(fLayer);
    fImage->Select(fLayer);
}

void APlaceImageCommand::UndoIt() {
    if (fLayer == nullptr || fImage == nullptr) return;
    kit::CatchFrame(
        [this] {
            // The snapshot goes back before the image leaves, so the container has the same
            // objects as when it was taken. The bounds are invalidated while the image is still in
            // the layer.
            fLayer->GetContainer().RestoreSnapshot(fLayer, fSnapshot);
            fImage->InvalidateBounds(fLayer);
            fLayer->RemoveFromContainer(fImage);
            fOwnsImage = true;
        },
        PassOnMemory);
}

void APlaceImageCommand::RedoIt() {
    if (fLayer == nullptr || fImage == nullptr) return;
    kit::CatchFrame(
        [this] {
            fLayer->AddToContainer(fImage);
            // Ownership passes only after the image was added; if adding fails, the command still
            // owns it and will delete it.
            fOwnsImage = false;
            SelectOnlyImage();
        },
        PassOnMemory);
}
