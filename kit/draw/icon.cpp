/*
 * Fills icons from a file, a caller's image or a shared table of numbered images, which must be
 * registered before an icon asks for them.
 */
#include "kit/draw/icon.h"

#include "kit/core/err.h"

namespace kit {
namespace {

// Built on first call, so registration works even during static initialisation.
std::map<int, Image>& ResourceImages() {
    static std::map<int, Image> images;
    return images;
}

}  // namespace

// A number registered twice keeps the later image.
void RegisterResourceImage(int number, const Image& image) { ResourceImages()[number] = image; }

void ForgetResourceImages() { ResourceImages().clear(); }

Icon* LoadIconFile(const std::string& path) {
    // Loading throws before the icon exists, so a failure leaks nothing.
    Image* image = IMAGE_FileLoad(path);
    auto* icon = new Icon();
    icon->image = std::move(*image);
    IMAGE_Dispose(image);
    return icon;
}

}  // namespace kit

kit::Icon* ICON_Create() { return new kit::Icon(); }

void ICON_SetResImage(kit::Icon* icon, const kit::Image* image) {
    if (!icon) return;
    if (image) {
        icon->image = *image;
    } else {
        icon->image = kit::Image();
    }
}

void ICON_SetResImage(kit::Icon* icon, int imageNumber) {
    if (!icon) return;
    const auto& images = kit::ResourceImages();
    // find, unlike [], adds no entry for an unknown number.
    auto it = images.find(imageNumber);
    icon->image = it == images.end() ? kit::Image() : it->second;
}

kit::Image* ICON_GetVolImage(kit::Icon* icon) { return icon ? &icon->image : nullptr; }

void ICON_QuerySize(const kit::Icon* icon, std::int16_t* width, std::int16_t* height) {
    // A null icon yields 0 x 0.
    IMAGE_QueryExt(icon ? &icon->image : nullptr, width, height);
}
