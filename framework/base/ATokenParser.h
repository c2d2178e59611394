// The base of the keyword text parsers.
//
// A keyword text is a sequence of entries "key: value"; AResourceParser splits
// the text and hands every entry to the handler that the parser class
// registered for its key.  Each concrete parser class keeps one static map
// from the upper-case key to its handler, reached through DispatchMapSlot.
// The map is built (by RegisterKeys) when a reader is made for a parser of
// the class and deleted when that reader goes, so the handlers always act on
// the parser object the reader was made for.
//
// A concrete parser:
//     class AMyParser : public ATokenParser {
//     public:
//         void RegisterKeys() override { RegisterKey("NAME", &AMyParser::HandleName); }
//         ParserDispatchMap** DispatchMapSlot() override { return &sMap; }
//     private:
//         int HandleName(const std::string& key, const std::string& value, void* target,
//                        AResourceParser& reader);
//         static inline ParserDispatchMap* sMap = nullptr;
//     };
// A class that extends another parser's keys calls the base's RegisterKeys
// from its own before adding its keys; everything lands in its own map.
#pragma once

#include <string>
#include <type_traits>

#include "framework/base/AMap.h"
#include "framework/base/AObject.h"

class AResourceParser;
class ATokenParser;

// A key's handler: (key, value, target, reader).  The reader ignores the
// result.
using ATokenHandler = int (ATokenParser::*)(const std::string& key, const std::string& value,
                                            void* target, AResourceParser& reader);

struct AParserDispatchInfo {
    ATokenParser* parser = nullptr;  // the object the handler acts on
    ATokenHandler handler = nullptr;
};

using ParserDispatchMap = ANameMap<AParserDispatchInfo>;

class ATokenParser : public AObject {
public:
    ATokenParser() = default;
    ~ATokenParser() override = default;

    // The map of the parser's class; when the class has none yet, an empty
    // map is made, stored in the class's slot and filled by RegisterKeys.
    virtual ParserDispatchMap* GetDispatchMap();
    // Called before the first entry and after the last one of a text.
    virtual void BeginBlock(void* target);
    virtual void EndBlock(void* target);
    // Enters every key of the class into the map in the class's slot.
    virtual void RegisterKeys() = 0;
    // The address of the class's one static map pointer.
    virtual ParserDispatchMap** DispatchMapSlot() = 0;

protected:
    // Enters the key (upper-cased) with the handler, acting on this object,
    // into the map in the class's slot (which must exist, as it does while
    // RegisterKeys runs).
    template <class P>
    void RegisterKey(const std::string& key,
                     int (P::*handler)(const std::string&, const std::string&, void*,
                                       AResourceParser&)) {
        static_assert(std::is_base_of_v<ATokenParser, P>, "handlers belong to token parsers");
        AddKey(key, static_cast<ATokenHandler>(handler));
    }

private:
    void AddKey(const std::string& key, ATokenHandler handler);
};
