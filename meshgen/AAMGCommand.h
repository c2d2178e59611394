// "Generate mesh": meshes one domain contour of a mesh layer's domain layer
// (the magic wand's click) or, after the all-domains dialog, every domain
// outline in turn.  For each domain it gathers the geometry contours, the
// density contours with their densities and the wells, settles zero
// densities and elements already in the domain with the user, and hands all
// of it to the generator the domain layer's intersection rule chooses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/ACommand.h"
#include "geometry/ARealPoint.h"
#include "meshgen/AAMGInput.h"

class AContour;
class AContourLayer;
class AGraphicContour;
class AMeshRestorePoint;
class AMeshGeneratorGlue;
class AMeshLayer;
class APolygon;
class AXformMatrix;

// The five lists of one domain.
struct AMGLists {
    AGraphicContourPtrBlock geometry;   // A
    AGraphicContourPtrBlock density;    // B
    ARealBlock densityValues;           // C
    ARealPointBlock wellPositions;      // D
    ARealBlock wellSizes;               // E
    // The point contours behind list D, to name a well.
    std::vector<AGraphicContour*> wellContours;
    void Clear();
};

class AAMGCommand : public ACommand {
public:
    // The layer flags that hold its updates back while the mesh grows, and
    // that let them go again with the content added.
    static constexpr std::int32_t kSuspend = 32;
    static constexpr std::int32_t kResumeAndNotify = 68;
    // The error of a domain that cannot be meshed as it stands.
    static constexpr std::int32_t kErrorCode = 2004;
    static constexpr std::int32_t kOutlineDensityMessage = 2017;
    static constexpr std::int32_t kCannotMeshMessage = 2019;
    static constexpr std::int32_t kWellsOnOneSpotMessage = 2026;
    // A quadrilateral mesh that holds triangles, "@1" how many.
    static constexpr std::int32_t kTrianglesInQuadMeshMessage = 2031;

    // A command of the number with the handler as context and as the object
    // to notify; it cannot be undone and changes the document.  A null
    // contour meshes every domain.
    AAMGCommand(std::int32_t number, ACommandHandler* context, AMeshLayer* layer, AContour* domainContour,
                std::int32_t generateTriangles);

    // Every domain asks "dMeshAllDBox" (false when it is cancelled); one
    // domain asks nothing.
    bool Ask() override;
    // Meshes what was asked, after asking when that was not done yet.
    void DoIt() override;
    // Meshes the current domain contour with the lists (empty on entry),
    // shown under the name.
    void MeshDomain(AMGLists& lists, const std::string& name);

    // The generators for domains without and with crossing contours; the
    // program's own unless a test stands in for them.
    void SetGenerators(AMeshGeneratorGlue* plain, AMeshGeneratorGlue* intersecting);

    AMeshLayer* GetMeshLayer() const { return meshLayer_; }
    AGraphicContour* GetDomainContour() const { return domainContour_; }
    std::int32_t IsAllDomains() const { return allDomains_; }
    std::int32_t IgnoresZeroDensity() const { return ignoreZeroDensity_; }
    std::int32_t RemovesElements() const { return removeElements_; }
    std::int32_t GeneratesTriangles() const { return generateTriangles_; }

    // The transforms between real coordinates and the generator's space, in
    // which one drawing point is as long across as up: r is the real height
    // over the real width of a drawing point, and the scaling is about the
    // origin.
    static void BuildScaling(double r, const ARealPoint& origin, AXformMatrix& toLocal, AXformMatrix& toReal);
    // The name a domain is shown under: the quoted contour name, or "Domain
    // Outline " and the next number of the unnamed ones.
    static std::string DomainName(const AGraphicContour& contour, std::int32_t& unnamedCount);
    // Whether the contour can bound a domain: closed, around an area.
    static bool IsDomainOutline(const AContour& contour);
    // The maker that the mesh layers call; installed at start-up.
    static ACommand* Make(std::int32_t number, ACommandHandler* context, AMeshLayer* layer, AContour* domainContour,
                          std::int32_t generateTriangles);

private:
    // The all-domains dialog: false when it is cancelled; its answers are
    // kept for MeshAllDomains.
    bool AskAllDomains();
    // Meshes every outline.
    void MeshAllDomains(AMGLists& lists);
    // Says, for every outline skipped for its density of 0 or less, what
    // meshing it alone says.
    void TellDomainsWithoutDensity();
    // Says how many triangles a new quadrilateral mesh holds, where no
    // valid quadrilateral could be made.
    static void TellTrianglesInQuadMesh(std::int32_t triangles);
    // The mesh layer's domain layer; raises 2004/2019 when there is none or
    // it holds no contours.
    AContourLayer* DomainLayer() const;
    // The density layer, null when the link is unset; raises 2004/2019 when
    // it holds no contours.
    AContourLayer* DensityLayer() const;
    void GatherLists(AMGLists& lists, AContourLayer& domainLayer, AContourLayer* densityLayer);
    // false when the domain is to be skipped.
    bool SettleZeroDensities(AMGLists& lists);
    // Settles the elements already in the domain with the user; they are
    // removed only as the new mesh takes their place (RemoveReplaced).
    bool SettleExistingElements();
    void RemoveReplaced();
    // Refuses, naming them, two wells on one spot: a node takes one well.
    void RefuseWellsOnOneSpot(const AMGLists& lists) const;
    // A generator's error of wells it could not make nodes names them (its
    // fourth argument holds their indices in list D).
    static void NameLostWells(const AMGLists& lists);
    // How a message names a well: its name in quotes, or what it is.
    static std::string WellLabel(const AGraphicContour& well);
    void RemoveElementsInside(const APolygon& polygon);
    void RemoveAllElements();

    AMeshLayer* meshLayer_ = nullptr;
    AGraphicContour* domainContour_ = nullptr;
    std::int32_t allDomains_ = 0;
    std::int32_t ignoreZeroDensity_ = 0;
    std::int32_t removeElements_ = 0;
    std::int32_t generateTriangles_ = 1;
    AMeshGeneratorGlue* plainGenerator_ = nullptr;
    AMeshGeneratorGlue* intersectingGenerator_ = nullptr;
    // The names of the outlines that every-domain meshing skipped for their
    // density.
    std::vector<std::string> withoutDensity_;
    // What the domain's new mesh replaces, once it goes into the layer.
    enum class Removal { kNone, kInside, kAll };
    Removal replaced_ = Removal::kNone;
    // While DoIt runs: what the command removes is kept here, so that a
    // failure or a break gives the layer back as it was.
    AMeshRestorePoint* restore_ = nullptr;
};
