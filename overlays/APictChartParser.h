// The reader of a chart block's body in the picture description text:
//     Color Map Chart:{Color: "0"
//     Source Layer: "Heads"
//     Bound Rect: { Origin: { x: 0
//     y: 0}
//     Extent:{x: 10
//     y: 5}}
//     Show Legend: 1
//     ...
//     }
// The target is the overlay being read.  This class reads the keys that
// every chart shares; each kind's parser derives from it, calls its
// RegisterKeys before adding its own keys and recomputes the overlay in its
// EndBlock.  The frame's own "Extra Info" and "Color" lines are kept here
// for the frame that ReadChartBlock (AChartBlockReader.h) makes around the
// overlay.
#pragma once

#include "framework/base/ATokenParser.h"

#include <cstdint>
#include <string>

class AOverlay;

class APictChartParser : public ATokenParser {
public:
    void RegisterKeys() override;
    ParserDispatchMap** DispatchMapSlot() override { return &sMap; }

    // The frame's lines, when the block held them.
    bool HasExtraInfo() const { return fHasExtraInfo; }
    const std::string& GetExtraInfo() const { return fExtraInfo; }
    bool HasColor() const { return fHasColor; }
    std::int32_t GetColor() const { return fColor; }

    // A boolean value as the "Boolean" data handler reads it: true when its
    // first character that is not a blank is 1, T or Y (any case).
    static bool BooleanOf(const std::string& value);

protected:
    static AOverlay& Target(void* target) { return *static_cast<AOverlay*>(target); }

private:
    using Handler = int (APictChartParser::*)(const std::string&, const std::string&, void*, AResourceParser&);
    int SourceLayer(const std::string&, const std::string& value, void* target, AResourceParser&);
    int BoundRect(const std::string&, const std::string& value, void* target, AResourceParser&);
    int Flag(const std::string& key, const std::string& value, void* target, AResourceParser&);
    int Title(const std::string& key, const std::string& value, void* target, AResourceParser&);
    int Real(const std::string& key, const std::string& value, void* target, AResourceParser&);
    int ExcludeType(const std::string& key, const std::string& value, void* target, AResourceParser&);
    int ExtraInfo(const std::string&, const std::string& value, void* target, AResourceParser&);
    int Color(const std::string&, const std::string& value, void* target, AResourceParser&);

    bool fHasExtraInfo = false;
    std::string fExtraInfo;
    bool fHasColor = false;
    std::int32_t fColor = 0;
    static inline ParserDispatchMap* sMap = nullptr;
};
