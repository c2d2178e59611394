/*
 * Describes the layer kinds as plain records, one function a kind, so that other code can ask a
 * record what a kind does instead of testing for the kind. The functions return fresh records by
 * value, and WithClass completes such a record with what depends on the kind's class. Fields that
 * a record does not name keep the defaults of ALayerTypeInfo.
 */
#include "document/layers/LayerKinds.h"

#include <utility>

namespace layerkind {

ALayerTypeInfo Information() {
    // Designated initializers must follow the order in which ALayerTypeInfo declares its fields,
    // here and in the records below. The text in turnsInto is the displayName of the Data record,
    // which names "Information" in return, so renaming one kind means changing both records.
    return {.displayName = "Information",
            .valueSource = true,
            .parameters = true,
            .plugInTypeCode = ALayerTypeInfo::kPlugInInformation,
            .contourValues = true,
            .parameterTakesLayerName = true,
            .scalable = true,
            .turnsInto = "Data",
            .windowIcon = "iTypeContourLayerIcon",
            .showsInterpolation = true};
}

ALayerTypeInfo Domain() {
    return {.displayName = "Domain",
            .valueSource = true,
            .parameters = true,
            .plugInTypeCode = ALayerTypeInfo::kPlugInDomain,
            .contourValues = true,
            .outlinesDomain = true,
            .scalable = true,
            .windowIcon = "iTypeGeoLayerIcon"};
}

ALayerTypeInfo Data() {
    return {.displayName = "Data",
            .valueSource = true,
            .parameters = true,
            .plugInTypeCode = ALayerTypeInfo::kPlugInData,
            .scatteredData = true,
            .turnsInto = "Information",
            .windowIcon = "iTypeDataLayerIcon"};
}

ALayerTypeInfo TriMesh() {
    return {.displayName = "Tri Mesh",
            .parameters = true,
            .plugInTypeCode = ALayerTypeInfo::kPlugInTriMesh,
            .searchClass = ALayerTypeInfo::kSearchMesh,
            .cellKind = AParameterInfo::kElementKind,
            .windowIcon = "iTypeTriMeshLayerIcon"};
}

ALayerTypeInfo QuadMesh() {
    return {.displayName = "Quad Mesh",
            .parameters = true,
            .plugInTypeCode = ALayerTypeInfo::kPlugInQuadMesh,
            .searchClass = ALayerTypeInfo::kSearchMesh,
            .cellKind = AParameterInfo::kElementKind,
            .windowIcon = "iTypeQuadMeshLayerIcon"};
}

ALayerTypeInfo Grid() {
    // The gridFlags switch makes LayerDescriptionText write the three grid lines for this kind;
    // valueSource is not set, so the interpretation method is left out.
    return {.displayName = "Grid",
            .parameters = true,
            .plugInTypeCode = ALayerTypeInfo::kPlugInGrid,
            .searchClass = ALayerTypeInfo::kSearchGrid,
            .gridFlags = true,
            .windowIcon = "iTypeGridLayerIcon"};
}

ALayerTypeInfo Maps() {
    return {.displayName = "Maps", .plugInTypeCode = ALayerTypeInfo::kPlugInMaps, .drawingColors = true, .scalable = true};
}

ALayerTypeInfo Group() {
    return {.displayName = "Group",
            .plugInTypeCode = ALayerTypeInfo::kPlugInGroup,
            .selectable = false,
            .windowIcon = "iTypeGroupLayerIcon",
            .gathersFollowing = true};
}

// Takes the record by value and changes that copy, so the caller's own record stays as it was. All
// five fields are overwritten, also by the default arguments: leaving out the roles clears any
// that the record already had.
ALayerTypeInfo WithClass(ALayerTypeInfo record, ALayerFactory factory, AMenuCommandInfo* const* commandTable,
                         ALayerRoles roles, std::vector<AOwnedCommand> ownedCommands,
                         std::vector<AValuesWindowCommand> valuesWindows) {
    record.factory = factory;
    record.commandTable = commandTable;
    record.roles = roles;
    record.ownedCommands = std::move(ownedCommands);
    record.valuesWindows = std::move(valuesWindows);
    return record;
}

}  // namespace layerkind
