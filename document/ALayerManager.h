// The layers of a project.  For now the questions about layer types, which
// the registry of layer kinds answers; a name that is not registered answers
// false, "" or null.
#pragma once

#include "framework/base/ABlock.h"
#include "framework/base/AObject.h"

#include <cstdint>
#include <string>

struct AMenuCommandInfo;

class ALayerManager : public AObject {
public:
    bool IsValueSourceType(const std::string& typeName) const;
    bool IsParameterType(const std::string& typeName) const;
    bool IsDomainType(const std::string& typeName) const;
    bool IsGridType(const std::string& typeName) const;
    bool IsMeshType(const std::string& typeName) const;
    bool IsQuadMeshType(const std::string& typeName) const;
    bool IsTriMeshType(const std::string& typeName) const;
    bool IsDataType(const std::string& typeName) const;
    bool IsMapsType(const std::string& typeName) const;
    bool IsGroupType(const std::string& typeName) const;
    // Exactly "Root", case included.
    static bool IsRootName(const std::string& name);
    // The class of search requests: 0 for meshes, 2 for grids, 3 otherwise.
    std::int32_t TypeClassCode(const std::string& typeName) const;
    std::string GetTypeDisplayName(const std::string& typeName) const;
    // The first type in key order with exactly that display name; "" when
    // none.
    std::string TypeNameFromDisplayName(const std::string& displayName) const;
    bool HasTypeCommandTable(const std::string& typeName) const;
    // Row `index` of the type's command table (the table ends in a null row).
    AMenuCommandInfo* GetTypeCommandInfo(const std::string& typeName, std::int32_t index) const;
    // Empties the block and appends every type's display name in key order.
    void ListLayerTypeNames(AStringBlock& names) const;

    // The drawing of the project is shown again at the next update.
    virtual void InvalidateDrawing() {}
};
