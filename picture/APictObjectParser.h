// The body readers of the picture description's objects.  Every body
// parser's target is the APictObject being read (passed as APictObject*),
// and each class copies the keys common to all objects:
//     Extra Info: "pond"      the object's extra-info text (escaped)
//     Color: "3"              its colour index
#pragma once

#include <cstdint>
#include <string>

#include "framework/base/AResourceParser.h"
#include "framework/base/ATokenParser.h"

class APictObject;
struct ARealPoint;

// The integer of a keyword value, as the "Integer" data handler converts it
// (a quoted number too); 0 for what does not convert.
std::int32_t ParseKeywordInteger(const std::string& value);
// The real of a keyword value (or the point of a point block) into `out`
// when it is finite; a value past the doubles or "$NA" leaves `out` as it
// was, so no object gets geometry that could not be drawn or read back.
bool ReadFiniteReal(const std::string& value, double& out);
bool ReadFinitePoint(const std::string& block, ARealPoint& out);

class APictObjectParser : public ATokenParser {
public:
    void RegisterKeys() override;
    ParserDispatchMap** DispatchMapSlot() override { return &sMap; }

    // Reads a body into the object with a fresh parser of the class.
    template <class Parser>
    static void ReadBody(const std::string& body, APictObject& object) {
        Parser parser;
        AResourceParser reader(parser);
        reader.ParseText(body, &object);
    }

protected:
    static APictObject& ObjectOf(void* target) { return *static_cast<APictObject*>(target); }

private:
    int HandleExtraInfo(const std::string& key, const std::string& value, void* target, AResourceParser& reader);
    int HandleColor(const std::string& key, const std::string& value, void* target, AResourceParser& reader);

    static inline ParserDispatchMap* sMap = nullptr;
};
