/*
 * Makes the class's key map on the first request and enters upper-case keys in it. The slot is set
 * before RegisterKeys runs, because AddKey drops a key when the slot is null.
 */
#include "framework/base/ATokenParser.h"

#include "framework/base/AResourceParser.h"

ParserDispatchMap* ATokenParser::GetDispatchMap() {
    ParserDispatchMap** slot = DispatchMapSlot();
    if (*slot == nullptr) {
        *slot = new ParserDispatchMap();
        RegisterKeys();
    }
    return *slot;
}

void ATokenParser::BeginBlock(void*) {}

void ATokenParser::EndBlock(void*) {}

void ATokenParser::AddKey(const std::string& key, ATokenHandler handler) {
    ParserDispatchMap* map = *DispatchMapSlot();
    if (map == nullptr) return;
    map->Lookup(UpperCaseKeyword(key)) = AParserDispatchInfo{this, handler};
}
