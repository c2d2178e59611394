// Drawing resources of the resource file, fetched by module and name.
//
// Each fetch answers the object with a reference for the caller (give it
// back with kit::Unref), or none when the module holds no such resource of
// that kind.  The kit builds each resource once and keeps it, so two
// fetches answer the same object.  Lines of the file:
//   color NAME rgb R G B
//   pen NAME width N [dash ON OFF ...]
//   pattern NAME bits B0 ... B7
//   fontfamily NAME face TEXT
//   font NAME family TEXT size TENTHS [style BITS]   (family: a fontfamily of
//                                                     the module, else a face)
//   cursor NAME file PNG hotspot X Y  |  cursor NAME stock N
//   icon NAME file IMAGE               (in the folder "icons" beside the file)
// An icon or cursor whose image file cannot be read raises kit::Failure.
#pragma once

#include <string>

#include "kit/draw/color.h"
#include "kit/draw/curs.h"
#include "kit/draw/font.h"
#include "kit/draw/icon.h"
#include "kit/draw/patt.h"
#include "kit/draw/pen.h"

kit::Color* COLOR_Load(const std::string& module, const std::string& name);
kit::Pen* PEN_Load(const std::string& module, const std::string& name);
kit::Pattern* PATT_Load(const std::string& module, const std::string& name);
kit::FontFamily* FFAM_Load(const std::string& module, const std::string& name);
kit::Font* FONT_Load(const std::string& module, const std::string& name);
kit::Cursor* CURS_Load(const std::string& module, const std::string& name);
kit::Icon* ICON_Load(const std::string& module, const std::string& name);
