// One parameter of a layer: its name and units, its value type, the default
// expression that gives its value wherever no override value applies, the
// kind of object it belongs to, its lock bits and free tags.  Saved with the
// stream tag "ParI".
//
// The default expression is shared, not owned: a copy of the record shares
// it, and the layer's parameter list decides when it goes.
#pragma once

#include "framework/base/ABlock.h"
#include "framework/base/AObject.h"
#include "framework/base/XSaveable.h"

#include <cstdint>
#include <string>

class ADataHandler;
class AExpression;

class AParameterInfo : public AObject, public XSaveable {
public:
    // Kind bits.
    static constexpr std::int32_t kLayerKind = 0x10;
    static constexpr std::int32_t kElementKind = 0x20;
    static constexpr std::int32_t kNodeKind = 0x40;
    static constexpr std::int32_t kBlockKind = 0x80;
    static constexpr std::int32_t kVertexKind = 0x100;

    // Lock bits.
    static constexpr std::int32_t kLockName = 0x1;
    static constexpr std::int32_t kLockUnits = 0x2;
    static constexpr std::int32_t kLockType = 0x4;
    static constexpr std::int32_t kLockInfo = 0x8;
    static constexpr std::int32_t kLockDefaultValue = 0x10;
    static constexpr std::int32_t kLockTime = 0x20;
    static constexpr std::int32_t kDontOverride = 0x100;
    static constexpr std::int32_t kInhibitDelete = 0x200;
    static constexpr std::int32_t kLockKind = 0x400;
    static constexpr std::int32_t kDontEvalColor = 0x800;

    explicit AParameterInfo(AExpression* expression = nullptr);
    // Copies every field; the default expression is shared.
    AParameterInfo(const AParameterInfo& other);
    AParameterInfo& operator=(const AParameterInfo&) = delete;
    ~AParameterInfo() override;

    const std::string& GetName() const { return fName; }
    void SetName(std::string name) { fName = std::move(name); }
    const std::string& GetUnits() const { return fUnits; }
    void SetUnits(std::string units) { fUnits = std::move(units); }
    std::int32_t GetLockFlags() const { return fLockFlags; }
    void SetLockFlags(std::int32_t flags) { fLockFlags = flags; }
    ADataHandler* GetHandler() const { return fHandler; }
    // Stores the value type and hands it to the default expression.
    void SetHandler(ADataHandler* handler);
    AExpression* GetExpression() const { return fExpression; }
    void SetExpression(AExpression* expression) { fExpression = expression; }
    std::int32_t GetKind() const { return fKind; }
    void SetKind(std::int32_t kind) { fKind = kind; }
    // Whether the parameter belongs to objects of the kind mask.
    bool MatchesKind(std::int32_t mask) const { return (fKind & mask) != 0; }
    std::int32_t IsTimed() const { return fTimed; }
    // Switches the value type between a base type and its timed form (the
    // base code plus 0x3000).
    void SetTimed(std::int32_t timed);

    // Inserts a tag at the index of both lists (-1 appends).
    void AddTag(const std::string& name, const std::string& value, std::int32_t index = -1);
    // Empties both lists.
    void ClearTags();
    const AStringBlock& TagNames() const { return fTagNames; }
    const AStringBlock& TagValues() const { return fTagValues; }

    static std::string LockFlagsText(std::int32_t bits);
    static std::int32_t ParseLockFlags(const std::string& text);

    void Write(AStream& stream) override;
    void Read(AStream& stream) override;
    AStreamTag StreamTag() const override;

private:
    std::string fName;
    std::string fUnits;
    std::int32_t fLockFlags = 0;
    ADataHandler* fHandler = nullptr;
    AExpression* fExpression;
    std::int32_t fKind = 0;
    std::int32_t fTimed = 0;
    AStringBlock fTagNames;
    AStringBlock fTagValues;
};
