// ICON_: icons.  An icon owns one image (its "volatile" image), drawn at a
// point of a port.  Icons of the resource file load from its image files.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "kit/draw/DrawResource.h"
#include "kit/draw/image.h"

namespace kit {

class Icon : public DrawResource {
public:
    Icon() = default;
    Image image;
};

// Images that the resource file numbers, for ICON_SetResImage by number.
void RegisterResourceImage(int number, const Image& image);
void ForgetResourceImages();

// A new icon holding the image of a PNG, BMP, GIF or JPEG file; throws
// kit::Failure when the file cannot be read.
Icon* LoadIconFile(const std::string& path);

}  // namespace kit

// The class name of icon resources (the keyword of their lines in the
// resource file).
inline constexpr const char* ICON_Class = "icon";

// A new icon without image, with one reference, the caller's.
kit::Icon* ICON_Create();

// Gives the icon a copy of the image (the caller keeps its own).
void ICON_SetResImage(kit::Icon* icon, const kit::Image* image);
// Gives the icon a copy of the resource file's image with that number; the
// icon is left without image when there is none.
void ICON_SetResImage(kit::Icon* icon, int imageNumber);

// The icon's own image (not a copy).
kit::Image* ICON_GetVolImage(kit::Icon* icon);

// The icon's size (0 x 0 without image).
void ICON_QuerySize(const kit::Icon* icon, std::int16_t* width, std::int16_t* height);
