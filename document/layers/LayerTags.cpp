/*
 * Looks up, sets and removes a layer's named tags, held as parallel name and value lists. Changes
 * go through a local list of pairs: copy the tags out, edit the copy, then clear the layer's tags
 * and add them all again. A pointer from Find should therefore not be kept across Set or Remove.
 */
#include "document/layers/LayerTags.h"

#include "document/layers/ALayerInfo.h"

#include <utility>
#include <vector>

namespace layertags {
namespace {

using Tags = std::vector<std::pair<std::string, std::string>>;

Tags TagsOf(const ALayerInfo& info) {
    Tags tags;
    for (std::int32_t i = 0; i < info.TagNames().Count(); ++i) {
        // A name beyond the end of the value list gets an empty value, so the pairs stay aligned.
        tags.emplace_back(info.TagNames()[i], i < info.TagValues().Count() ? info.TagValues()[i] : std::string());
    }
    return tags;
}

void Replace(ALayerInfo& info, const Tags& tags) {
    info.ClearTags();
    for (const auto& [name, value] : tags) info.AddTag(name, value);
}

}  // namespace

const std::string* Find(const ALayerInfo& info, const std::string& name) {
    for (std::int32_t i = 0; i < info.TagNames().Count() && i < info.TagValues().Count(); ++i) {
        if (info.TagNames()[i] == name) return &info.TagValues()[i];
    }
    return nullptr;
}

void Set(ALayerInfo& info, const std::string& name, const std::string& value) {
    // The name and value may refer to this layer's own tags, since both are read before Replace
    // clears them.
    Tags tags = TagsOf(info);
    for (auto& [tag, text] : tags) {
        if (tag != name) continue;
        text = value;
        Replace(info, tags);
        return;
    }
    tags.emplace_back(name, value);
    Replace(info, tags);
}

void Remove(ALayerInfo& info, const std::string& name) {
    Tags tags = TagsOf(info);
    std::erase_if(tags, [&](const auto& tag) { return tag.first == name; });
    Replace(info, tags);
}

}  // namespace layertags
