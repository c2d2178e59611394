// The answer of a data layer's import dialog, handed to the readers of the
// data files: what kind of data, whether a mesh or grid import takes its
// geometry from the file, the reference layer, and whether the mesh's
// elements are triangles.  The caller of the dialog owns it.
#pragma once

#include <cstdint>
#include <string>

#include "framework/base/AObject.h"

class ADataImportInfo : public AObject {
public:
    static constexpr std::int32_t kScattered = 0;
    static constexpr std::int32_t kMesh = 1;
    static constexpr std::int32_t kGrid = 2;

    ADataImportInfo() = default;
    ADataImportInfo(std::int32_t kind, std::int32_t geometryFromFile, std::int32_t blockCentred,
                    std::string layerName, std::int32_t triangles)
        : kind_(kind),
          geometryFromFile_(geometryFromFile),
          blockCentred_(blockCentred),
          layerName_(std::move(layerName)),
          triangles_(triangles) {}
    ~ADataImportInfo() override;

    std::int32_t GetKind() const { return kind_; }
    std::int32_t GeometryFromFile() const { return geometryFromFile_; }
    std::int32_t IsBlockCentred() const { return blockCentred_; }
    const std::string& GetLayerName() const { return layerName_; }
    // 1 when the mesh's elements are triangles (and for the other kinds).
    std::int32_t Triangles() const { return triangles_; }

private:
    std::int32_t kind_ = kScattered;
    std::int32_t geometryFromFile_ = 0;
    std::int32_t blockCentred_ = 0;
    std::string layerName_;
    std::int32_t triangles_ = 1;
};
