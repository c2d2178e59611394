// A domain kept as a file beside the tests that mesh it: a JSON object with
// the outline's density "size", the closed "outline", closed "holes" and open
// "slits" as [[x, y], ...], "wells" as {"x", "y", "size"} (size 0: a node
// only) and density "regions" as {"polygon", "size"}.  Other keys describe
// the case and are passed over.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/APolygon.h"
#include "geometry/ARealPoint.h"
#include "infolayers/AContourLayer.h"
#include "tests/meshgen/HardDomains.h"
#include "tests/meshgen/MeshgenTestSupport.h"
#include "tests/support/TestData.h"

namespace meshgentest {

// The JSON values the files hold.
struct JsonValue {
    enum class Kind { Null, Number, Text, Array, Object } kind = Kind::Null;
    double number = 0.0;
    std::string text;
    std::vector<JsonValue> items;
    std::map<std::string, JsonValue> members;

    const JsonValue& operator[](const std::string& key) const {
        static const JsonValue none;
        const auto it = members.find(key);
        return it == members.end() ? none : it->second;
    }
};

class JsonReader {
public:
    explicit JsonReader(std::string text) : text_(std::move(text)) {}

    // The document's value; an error names the offset where reading stopped.
    JsonValue Read(std::string& error) {
        JsonValue v;
        if (!Value(v)) {
            error = "cannot read the JSON at offset " + std::to_string(at_);
            return {};
        }
        return v;
    }

private:
    void Blanks() {
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_])) != 0) ++at_;
    }
    bool Take(char c) {
        Blanks();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    bool Text(std::string& out) {
        if (!Take('"')) return false;
        while (at_ < text_.size() && text_[at_] != '"') {
            if (text_[at_] == '\\') ++at_;
            if (at_ < text_.size()) out += text_[at_++];
        }
        return Take('"');
    }
    bool Value(JsonValue& v) {
        Blanks();
        if (at_ >= text_.size()) return false;
        const char c = text_[at_];
        if (c == '{') {
            ++at_;
            v.kind = JsonValue::Kind::Object;
            if (Take('}')) return true;
            do {
                std::string key;
                if (!Text(key) || !Take(':') || !Value(v.members[key])) return false;
            } while (Take(','));
            return Take('}');
        }
        if (c == '[') {
            ++at_;
            v.kind = JsonValue::Kind::Array;
            if (Take(']')) return true;
            do {
                v.items.emplace_back();
                if (!Value(v.items.back())) return false;
            } while (Take(','));
            return Take(']');
        }
        if (c == '"') {
            v.kind = JsonValue::Kind::Text;
            return Text(v.text);
        }
        for (const char* word : {"null", "true", "false"}) {
            const std::string w(word);
            if (text_.compare(at_, w.size(), w) == 0) {
                at_ += w.size();
                v.kind = w == "null" ? JsonValue::Kind::Null : JsonValue::Kind::Number;
                v.number = w == "true" ? 1.0 : 0.0;
                return true;
            }
        }
        const char* start = text_.c_str() + at_;
        char* end = nullptr;
        v.number = std::strtod(start, &end);
        if (end == start) return false;
        v.kind = JsonValue::Kind::Number;
        at_ += static_cast<std::size_t>(end - start);
        return true;
    }

    std::string text_;
    std::size_t at_ = 0;
};

inline std::vector<ARealPoint> PointsOf(const JsonValue& v) {
    std::vector<ARealPoint> points;
    for (const JsonValue& p : v.items) {
        if (p.items.size() >= 2) points.push_back({p.items[0].number, p.items[1].number});
    }
    return points;
}

// Closes the ring when its last point does not repeat its first.
inline std::vector<ARealPoint> Closed(std::vector<ARealPoint> ring) {
    if (!ring.empty() && (ring.front().x != ring.back().x || ring.front().y != ring.back().y)) {
        ring.push_back(ring.front());
    }
    return ring;
}

// A domain file's domain and the growth of its sizes (the preference
// MAXEDGEGROWTH is (growth - 1.1) / 0.01).
struct DomainFile {
    HardDomain domain;
    double growth = 1.15;
    std::int32_t MaxEdgeGrowth() const { return static_cast<std::int32_t>(std::lround((growth - 1.1) / 0.01)); }
};

// The domain of tests/data/meshgen/domains/<name>.json.
inline DomainFile ReadDomainFile(const std::string& name) {
    DomainFile file;
    HardDomain& d = file.domain;
    d.name = name;
    const std::string path = testsupport::DataPath("meshgen/domains/" + name + ".json");
    std::ifstream in(path);
    if (!in) {
        ADD_FAILURE() << "cannot open " << path;
        return file;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    const JsonValue root = JsonReader(text.str()).Read(error);
    if (!error.empty()) {
        ADD_FAILURE() << path << ": " << error;
        return file;
    }
    d.size = root["size"].number;
    if (root["growth"].kind == JsonValue::Kind::Number) file.growth = root["growth"].number;
    d.outline = Closed(PointsOf(root["outline"]));
    for (const JsonValue& hole : root["holes"].items) d.islands.push_back(Closed(PointsOf(hole)));
    for (const JsonValue& slit : root["slits"].items) d.slits.push_back(PointsOf(slit));
    for (const JsonValue& well : root["wells"].items) {
        d.wells.push_back({well["x"].number, well["y"].number});
        d.wellSizes.push_back(well["size"].number);
    }
    for (const JsonValue& region : root["regions"].items) {
        d.densities.emplace_back(Closed(PointsOf(region["polygon"])), region["size"].number);
    }
    return file;
}

// The domain's contours in the domain layer, as a user draws them: the
// outline with its density, the islands with the density given (none: a
// hole) and the slits without one, the wells as points carrying their
// sizes and the density regions with theirs.  The outline.
inline AGraphicContour* DrawDomain(AContourLayer* layer, const HardDomain& d, double islandDensity = 0.0) {
    const auto polygon = [](const std::vector<ARealPoint>& points) {
        APolygon p;
        for (const ARealPoint& v : points) p.AppendVertex(v);
        return p;
    };
    AGraphicContour* outline = AddContour(layer, polygon(d.outline), d.size, d.name);
    for (std::size_t i = 0; i < d.islands.size(); ++i) {
        AddContour(layer, polygon(d.islands[i]), islandDensity, "Island " + std::to_string(i + 1));
    }
    for (std::size_t i = 0; i < d.slits.size(); ++i) {
        AddContour(layer, polygon(d.slits[i]), 0.0, "Slit " + std::to_string(i + 1));
    }
    for (std::size_t i = 0; i < d.densities.size(); ++i) {
        AddContour(layer, polygon(d.densities[i].first), d.densities[i].second, "Region " + std::to_string(i + 1));
    }
    for (std::size_t i = 0; i < d.wells.size(); ++i) {
        AddContour(layer, APolygon{d.wells[i]}, d.wellSizes[i], "Well " + std::to_string(i + 1));
    }
    return outline;
}

}  // namespace meshgentest
