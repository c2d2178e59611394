// The body of TEXT in a picture description.  A vector text:
//     Text:{Text: "Lake"
//     Height: 12
//     VAlignment: BaseLine
//     HAlignment: Left
//     Angle: 30
//     Start Point:{ x: 1
//     y: 2}
//     Color: "0"
//     }
// A font text carries "Font" (which makes it one), "Style", "Bound Rect"
// and, when it draws its frame, "Draw Frame: 1" in place of the angle and
// the start point.  Alignment words are compared in upper case; an unknown
// word leaves the alignment as it was.
#pragma once

#include "picture/APictObjectParser.h"

class APictTextParser : public APictObjectParser {
public:
    void RegisterKeys() override;
    ParserDispatchMap** DispatchMapSlot() override { return &sMap; }

    // The alignment after a HAlignment or VAlignment word; unknown words
    // give the alignment unchanged.
    static std::int32_t WithHorizontalWord(std::int32_t alignment, const std::string& word);
    static std::int32_t WithVerticalWord(std::int32_t alignment, const std::string& word);

private:
    int HandleText(const std::string& key, const std::string& value, void* target, AResourceParser& reader);
    int HandleStartPoint(const std::string& key, const std::string& value, void* target, AResourceParser& reader);
    int HandleAngle(const std::string& key, const std::string& value, void* target, AResourceParser& reader);
    int HandleHeight(const std::string& key, const std::string& value, void* target, AResourceParser& reader);
    int HandleHAlignment(const std::string& key, const std::string& value, void* target, AResourceParser& reader);
    int HandleVAlignment(const std::string& key, const std::string& value, void* target, AResourceParser& reader);
    int HandleFont(const std::string& key, const std::string& value, void* target, AResourceParser& reader);
    int HandleStyle(const std::string& key, const std::string& value, void* target, AResourceParser& reader);
    int HandleBoundRect(const std::string& key, const std::string& value, void* target, AResourceParser& reader);
    int HandleDrawFrame(const std::string& key, const std::string& value, void* target, AResourceParser& reader);

    static inline ParserDispatchMap* sMap = nullptr;
};
