/*
 * Answers questions about layer types by looking the name up in the type registry at every call;
 * nothing is cached here. The kind questions compare one kind code, the others read a property of
 * the registered entry. An unknown name is an ordinary case with a neutral answer, so callers need
 * not check for it first.
 */
#include "document/ALayerManager.h"

#include "document/LayerTypeRegistry.h"

namespace {

// The null test comes first, so an unregistered name is of no kind at all.
bool HasKind(const std::string& typeName, std::int32_t kind) {
    const ALayerTypeInfo* info = FindLayerType(typeName);
    return info != nullptr && info->kindCode == kind;
}

}  // namespace

bool ALayerManager::IsValueSourceType(const std::string& typeName) const {
    const ALayerTypeInfo* info = FindLayerType(typeName);
    return info != nullptr && info->valueSource != 0;
}

bool ALayerManager::IsParameterType(const std::string& typeName) const {
    const ALayerTypeInfo* info = FindLayerType(typeName);
    return info != nullptr && info->parameters != 0;
}

bool ALayerManager::IsDomainType(const std::string& typeName) const { return HasKind(typeName, ALayerTypeInfo::kDomain); }
bool ALayerManager::IsGridType(const std::string& typeName) const { return HasKind(typeName, ALayerTypeInfo::kGrid); }
// A mesh is either of two kinds, so this is true exactly when one of the two narrower questions
// is.
bool ALayerManager::IsMeshType(const std::string& typeName) const {
    return IsTriMeshType(typeName) || IsQuadMeshType(typeName);
}
bool ALayerManager::IsQuadMeshType(const std::string& typeName) const {
    return HasKind(typeName, ALayerTypeInfo::kQuadMesh);
}
bool ALayerManager::IsTriMeshType(const std::string& typeName) const {
    return HasKind(typeName, ALayerTypeInfo::kTriMesh);
}
bool ALayerManager::IsDataType(const std::string& typeName) const { return HasKind(typeName, ALayerTypeInfo::kData); }
bool ALayerManager::IsMapsType(const std::string& typeName) const { return HasKind(typeName, ALayerTypeInfo::kMaps); }
bool ALayerManager::IsGroupType(const std::string& typeName) const { return HasKind(typeName, ALayerTypeInfo::kGroup); }

bool ALayerManager::IsRootName(const std::string& name) { return name == "Root"; }

// Triangle and quadrilateral meshes share code 0. Everything else that is not a grid gets 3, and
// so does a name that is not registered.
std::int32_t ALayerManager::TypeClassCode(const std::string& typeName) const {
    if (IsMeshType(typeName)) return 0;
    if (IsGridType(typeName)) return 2;
    return 3;
}

std::string ALayerManager::GetTypeDisplayName(const std::string& typeName) const {
    const ALayerTypeInfo* info = FindLayerType(typeName);
    return info != nullptr ? info->displayName : std::string();
}

std::string ALayerManager::TypeNameFromDisplayName(const std::string& displayName) const {
    // A linear search that returns the registry key, not the display name. If two types share a
    // display name, the later one can't be reached this way.
    for (const auto& [name, info] : LayerTypes()) {
        if (info->displayName == displayName) return name;
    }
    return std::string();
}

bool ALayerManager::HasTypeCommandTable(const std::string& typeName) const {
    const ALayerTypeInfo* info = FindLayerType(typeName);
    return info != nullptr && info->commandTable != nullptr;
}

AMenuCommandInfo* ALayerManager::GetTypeCommandInfo(const std::string& typeName, std::int32_t index) const {
    const ALayerTypeInfo* info = FindLayerType(typeName);
    // Only a negative index is refused. The table carries no length, so a caller counts up from 0
    // and must stop at the null row.
    if (info == nullptr || info->commandTable == nullptr || index < 0) return nullptr;
    return info->commandTable[index];
}

void ALayerManager::ListLayerTypeNames(AStringBlock& names) const {
    names.Clear();
    for (const auto& [name, info] : LayerTypes()) names.InsertAt(info->displayName);
}
