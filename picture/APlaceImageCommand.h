// "Place Image": the user chooses an image file (any format the kit reads);
// the image is placed at its own pixel size in the middle of what the
// layer's window shows, added to the picture layer and selected alone.  Undo
// takes it out again (the command then owns it) and restores the selection
// of before; redo puts it back, selected alone.
#pragma once

#include "framework/ACommand.h"

#include <cstdint>
#include <memory>
#include <string>

class AFile;
class AObject;
class APictImage;
class APictLayer;

class APlaceImageCommand : public ACommand {
public:
    APlaceImageCommand(std::int32_t number, APictLayer* layer);
    ~APlaceImageCommand() override;
    APlaceImageCommand(const APlaceImageCommand&) = delete;
    APlaceImageCommand& operator=(const APlaceImageCommand&) = delete;

    void DoIt() override;
    void UndoIt() override;
    void RedoIt() override;
    void GetName(std::string& name, bool done) const override;

    APictImage* GetImage() const { return fImage; }
    bool OwnsImage() const { return fOwnsImage; }

    // The alert of a file the kit cannot read.
    static constexpr const char* kUnreadable =
        "Could not read file, the image might be in a format not supported by Velmo";

private:
    void Place();
    void SelectOnlyImage();

    std::unique_ptr<AFile> fFile;
    APictLayer* fLayer;
    AObject* fSnapshot = nullptr;
    APictImage* fImage = nullptr;
    bool fOwnsImage = false;
};
