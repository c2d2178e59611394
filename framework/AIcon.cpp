#include "framework/AIcon.h"

#include <memory>

#include "framework/AFile.h"
#include "kit/core/err.h"
#include "kit/draw/DrawResources.h"
#include "kit/draw/icon.h"
#include "kit/draw/image.h"
#include "kit/files/file.h"

namespace {

struct ImageDisposer {
    void operator()(kit::Image* image) const { IMAGE_Dispose(image); }
};
using ImageHolder = std::unique_ptr<kit::Image, ImageDisposer>;

struct FileDisposer {
    void operator()(FILE_File* file) const { FILE_Dispose(file); }
};
using FileHolder = std::unique_ptr<FILE_File, FileDisposer>;

FileHolder MakeKitFile(AFile& file) {
    FileHolder kitFile(FILE_New());
    FILE_SetSpecName(kitFile.get(), file.GetPath());
    return kitFile;
}

}  // namespace

AIcon::AIcon(const std::string& module, const std::string& name) { Adopt(ICON_Load(module, name)); }

AIcon& AIcon::operator=(const AIcon& other) {
    if (this != &other) {
        AKitResource::operator=(other);
        fWord1 = other.fWord1;
        fWord2 = other.fWord2;
        fOwnsImage = other.fOwnsImage;
    }
    return *this;
}

AIcon::~AIcon() {
    // Copies share the kit icon: only the last holder may drop the image,
    // or destroying a copy would blank the icon of every other copy.
    if (fOwnsImage != 0 && Get() != nullptr && Get()->RefCount() == 1) {
        IMAGE_Reset(ICON_GetVolImage(Get()));
    }
}

kit::Icon* AIcon::EnsureIcon() {
    if (Get() == nullptr) Adopt(ICON_Create());
    return Get();
}

void AIcon::GetSize(std::int16_t& width, std::int16_t& height) const {
    ICON_QuerySize(Get(), &width, &height);
}

kit::Rect AIcon::AlignedOrigin(kit::Point p, int alignment) const {
    std::int16_t w = 0;
    std::int16_t h = 0;
    GetSize(w, h);
    // 16-bit arithmetic: differences wrap like the kit's coordinates.
    auto minus = [](std::int16_t a, int b) {
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(a) - static_cast<std::uint16_t>(b));
    };
    kit::Rect r{p.x, p.y, w, h};
    switch (alignment & 0x07) {
        case kAlignLeft: r.x = p.x; break;
        case kAlignRight: r.x = minus(p.x, w); break;
        case kAlignCentre: r.x = minus(p.x, w / 2); break;
        default: break;
    }
    switch (alignment & 0xF0) {
        case kAlignTop: r.y = p.y; break;
        case kAlignBottom:
        case kAlignBaseline: r.y = minus(p.y, h); break;
        case kAlignMiddle: r.y = minus(p.y, h / 2); break;
        default: break;
    }
    return r;
}

int AIcon::LoadFromFile(AFile& file, kit::ErrorRecord* failure) {
    int answer = 0;
    // A failure is answered by 0; nothing is left pending for a report.
    kit::CatchFrame(
        [&] {
            FileHolder kitFile = MakeKitFile(file);
            // Read first: a damaged file must leave the icon as it was.
            ImageHolder image(IMAGE_FileLoad(kitFile.get()));
            if (Get() != nullptr) {
                IMAGE_Reset(ICON_GetVolImage(Get()));
            } else {
                EnsureIcon();
            }
            ICON_SetResImage(Get(), image.get());
            fOwnsImage = 1;
            answer = 1;
        },
        [failure](const kit::ErrorRecord& record) {
            // Memory that ran out is no fault of the file: it passes on to
            // the command's frames, which show the memory alert.
            if (kit::IsOutOfMemory(record)) return kit::FrameEnd::Propagate;
            if (failure != nullptr) *failure = record;
            ERR_Clear();
            return kit::FrameEnd::Recover;
        });
    return answer;
}

int AIcon::SaveToFile(AFile& file) {
    if (Get() == nullptr) return 0;
    const bool saved = kit::CatchFrame(
        [&] {
            FileHolder kitFile = MakeKitFile(file);
            FILE_Open(kitFile.get(), FILE_ModeWrite, 0);
            kit::Image* image = ICON_GetVolImage(Get());
            IMAGE_SetFileFmt(image, IMAGE_FileFmtND);
            IMAGE_FileSave(image, kitFile.get(), IMAGE_FileFmtND);
            // Closing writes what is still buffered and reports its failure.
            FILE_Close(kitFile.get());
        },
        [] { ERR_Clear(); });
    return saved ? 1 : 0;
}

void AIcon::LoadFromBuffer(const void* data, std::size_t size) {
    ImageHolder image(IMAGE_New());
    IMAGE_BufRead(image.get(), data, size);
    ICON_SetResImage(EnsureIcon(), image.get());
    fOwnsImage = 1;
}

void AIcon::CopyImageFrom(const AIcon& other) {
    const kit::Image* image = other.Get() != nullptr ? ICON_GetVolImage(other.Get()) : nullptr;
    const bool hasImage = image != nullptr && !image->IsEmpty();
    EnsureIcon();
    if (hasImage) {
        if (other.Get() != Get()) ICON_SetResImage(Get(), image);
        fOwnsImage = 1;
    }
    fWord1 = other.fWord1;
    fWord2 = other.fWord2;
}
