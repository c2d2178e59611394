// The readers of one "Layer:" block of the layer description text and of the
// blocks inside it: parameters, tags and the export template.
//
//     Name: "Wells"  Type: "Information"  Visible: Yes
//     Interpretation Method: Exact
//     Domain Layer: "Domain Outline"
//     Parameter: { Name: "Rate" Value Type: Real Value: "2.5" Parameter Type: Layer }
//     Template: { Line: "first" Line: "" }
//
// Keys are compared upper-cased; a word value arrives upper-cased, a quoted
// one as written (escapes unescaped only where the key says so).  Unknown
// keys are skipped.
#pragma once

#include "framework/base/AObject.h"
#include "framework/base/ATokenParser.h"

#include <cstdint>
#include <limits>
#include <string>

class AParameterInfo;
class ALayerInfo;
class ALayerManager;

// The grid switches collected while a layer block is read.
class AExtraLayerParseInfo : public AObject {
public:
    AExtraLayerParseInfo(std::int32_t x, std::int32_t y, std::int32_t centered)
        : reverseX(x), reverseY(y), blockCentered(centered) {}
    std::int32_t reverseX;
    std::int32_t reverseY;
    std::int32_t blockCentered;
};

// Whether a word means yes: "YES", "Y", "TRUE", "T" or "1", upper-cased.
bool IsYesValue(const std::string& value);

// One layer block into an ALayerInfo target.
class ALayerBlockParser : public ATokenParser {
public:
    // No insert position: new parameters are appended.
    static constexpr std::int32_t kNoInsertPosition = std::numeric_limits<std::int32_t>::max();

    explicit ALayerBlockParser(ALayerManager* manager, std::int32_t insertPosition = kNoInsertPosition);

    void RegisterKeys() override;
    ParserDispatchMap** DispatchMapSlot() override { return &sMap; }

    // Where the grid switches go; none: they are dropped.
    void SetExtraInfo(AExtraLayerParseInfo* extra) { fExtra = extra; }
    // The names of the domain and density layers, as written ("" when the
    // block gives none).
    const std::string& DomainLayerName() const { return fDomainName; }
    const std::string& DensityLayerName() const { return fDensityName; }
    // The kept names resolved against the manager: a name that names no
    // layer gives none.  Only names the block gave change the information.
    void ResolveLayers(ALayerInfo& info) const;
    std::int32_t GetInsertPosition() const { return fInsertPosition; }

protected:
    int HandleName(const std::string&, const std::string& value, void* target, AResourceParser&);
    int HandleUnits(const std::string&, const std::string& value, void* target, AResourceParser&);
    int HandleType(const std::string&, const std::string& value, void* target, AResourceParser&);
    int HandleVisible(const std::string&, const std::string& value, void* target, AResourceParser&);
    int HandleIgnored(const std::string&, const std::string&, void*, AResourceParser&) { return 1; }
    int HandleInterpretation(const std::string&, const std::string& value, void* target, AResourceParser&);
    int HandleInterpolationPIE(const std::string&, const std::string& value, void* target, AResourceParser&);
    int HandleReverseX(const std::string&, const std::string& value, void*, AResourceParser&);
    int HandleReverseY(const std::string&, const std::string& value, void*, AResourceParser&);
    int HandleBlockCentered(const std::string&, const std::string& value, void*, AResourceParser&);
    int HandleDomain(const std::string&, const std::string& value, void*, AResourceParser&);
    int HandleDensity(const std::string&, const std::string& value, void*, AResourceParser&);
    int HandleLock(const std::string&, const std::string& value, void* target, AResourceParser&);
    int HandleTag(const std::string&, const std::string& value, void* target, AResourceParser&);
    int HandleParameter(const std::string&, const std::string& value, void* target, AResourceParser&);
    int HandleTemplate(const std::string&, const std::string& value, void* target, AResourceParser&);

private:
    ALayerManager* fManager;
    std::int32_t fInsertPosition;
    AExtraLayerParseInfo* fExtra = nullptr;
    std::string fDomainName;
    std::string fDensityName;
    bool fHasDomain = false;
    bool fHasDensity = false;
    static inline ParserDispatchMap* sMap = nullptr;
};

// One parameter block into an AParameterInfo target.
class AParameterBlockParser : public ATokenParser {
public:
    void RegisterKeys() override;
    ParserDispatchMap** DispatchMapSlot() override { return &sMap; }

protected:
    int HandleName(const std::string&, const std::string& value, void* target, AResourceParser&);
    int HandleUnits(const std::string&, const std::string& value, void* target, AResourceParser&);
    int HandleValueType(const std::string&, const std::string& value, void* target, AResourceParser&);
    int HandleValue(const std::string&, const std::string& value, void* target, AResourceParser&);
    int HandleKind(const std::string&, const std::string& value, void* target, AResourceParser&);
    int HandleLock(const std::string&, const std::string& value, void* target, AResourceParser&);
    int HandleTag(const std::string&, const std::string& value, void* target, AResourceParser&);

private:
    static inline ParserDispatchMap* sMap = nullptr;
};

// A tag block: its name and value.
struct ATagText {
    std::string name;
    std::string value;
};

class ATagBlockParser : public ATokenParser {
public:
    void RegisterKeys() override;
    ParserDispatchMap** DispatchMapSlot() override { return &sMap; }

protected:
    int HandleName(const std::string&, const std::string& value, void* target, AResourceParser&);
    int HandleValue(const std::string&, const std::string& value, void* target, AResourceParser&);

private:
    static inline ParserDispatchMap* sMap = nullptr;
};

// A template block into a std::string target: each line and a newline.
class ATemplateBlockParser : public ATokenParser {
public:
    void RegisterKeys() override;
    ParserDispatchMap** DispatchMapSlot() override { return &sMap; }

protected:
    int HandleLine(const std::string&, const std::string& value, void* target, AResourceParser&);

private:
    static inline ParserDispatchMap* sMap = nullptr;
};
