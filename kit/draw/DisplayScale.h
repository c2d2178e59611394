// The display's scale: 1, or 2 on a display of twice the usual density.
// At scale 2 every window draws on a surface of twice its size each way,
// at the same layout (text, lines and pictures come out sharp), and the
// pictures of the resource file load their 2× forms (NAME@2x.png beside
// NAME.png) where there are.
#pragma once

namespace kit {

int DisplayScale();
// 1 or 2; windows opened afterwards, and pictures loaded afterwards, take it.
void SetDisplayScale(int scale);
// The scale a person's desktop asks for (KIT_SCALE, else GDK_SCALE: "2"
// for 2, anything else 1).
int ScaleFromEnvironment();

}  // namespace kit
