// The triangle mesh layer, so far as its nodes and elements need it: the
// embedded drawable mesh bound to the layer and the display settings.
#pragma once

#include <cstdint>
#include <string>

#include "document/ALayer.h"
#include "meshlayers/AGraphicMesh.h"

class AMeshLayer : public ALayer {
public:
    // Display settings, in their stream order.
    enum Setting : std::int32_t {
        kOpaqueElements,
        kShowElementNumbers,
        kShowElementIconNames,
        kShowElementIcons,
        kShowElementOutlines,
        kShowSelectedNodes,
        kShowNodeNumbers,
        kShowNodeIconNames,
        kShowNodeIcons,
        kSettingCount
    };

    AMeshLayer();
    AMeshLayer(const AMeshLayer&) = delete;
    AMeshLayer& operator=(const AMeshLayer&) = delete;
    ~AMeshLayer() override;

    AGraphicMesh& GetGraphicMesh() { return mesh_; }
    const AGraphicMesh& GetGraphicMesh() const { return mesh_; }

    std::int32_t GetSetting(Setting setting) const { return settings_[setting]; }
    void SetSetting(Setting setting, std::int32_t value) { settings_[setting] = value != 0 ? 1 : 0; }
    std::int32_t OpaqueElements() const { return settings_[kOpaqueElements]; }
    std::int32_t ShowElementNumbers() const { return settings_[kShowElementNumbers]; }
    std::int32_t ShowElementIconNames() const { return settings_[kShowElementIconNames]; }
    std::int32_t ShowElementIcons() const { return settings_[kShowElementIcons]; }
    std::int32_t ShowElementOutlines() const { return settings_[kShowElementOutlines]; }
    std::int32_t ShowSelectedNodes() const { return settings_[kShowSelectedNodes]; }
    std::int32_t ShowNodeNumbers() const { return settings_[kShowNodeNumbers]; }
    std::int32_t ShowNodeIconNames() const { return settings_[kShowNodeIconNames]; }
    std::int32_t ShowNodeIcons() const { return settings_[kShowNodeIcons]; }

    // The label of a node or element: its icon name when names are shown
    // and it has one, and its number after a line break when numbers are
    // shown; whether it has one.
    static std::string ObjectLabel(const std::string& iconName, std::int32_t number, std::int32_t showNames,
                                   std::int32_t showNumbers);
    static std::int32_t ObjectHasLabel(const std::string& iconName, std::int32_t showNames, std::int32_t showNumbers);

    // The size of the node icons: 32 by 32, or 16 by 16 when the document
    // uses small icons, while node icons are shown; else nothing.
    ALocalSize IconSize() const;
    void SetSmallIcons(bool small) { smallIcons_ = small; }

private:
    std::int32_t settings_[kSettingCount] = {1, 0, 1, 1, 1, 1, 0, 1, 1};
    bool smallIcons_ = false;
    AGraphicMesh mesh_;
};
