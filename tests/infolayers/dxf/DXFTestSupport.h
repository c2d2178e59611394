// Small DXF drawings written group by group, their conversion, and the
// objects of the plain and sectioned texts read back, for the DXF tests.
#pragma once

#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "infolayers/dxf/ADXFConverter.h"

namespace dxftest {

using Groups = std::vector<std::pair<int, std::string>>;

// The groups as a drawing writes them: each code right-aligned in three
// places on its own line, then its value.
inline std::string Text(const Groups& groups) {
    std::string text;
    char code[16];
    for (const auto& [number, value] : groups) {
        std::snprintf(code, sizeof code, "%3d\n", number);
        text += code;
        text += value;
        text += '\n';
    }
    return text;
}

// A drawing of only the entities, with its "EOF".
inline std::string Entities(const Groups& entities) {
    Groups all = {{0, "SECTION"}, {2, "ENTITIES"}};
    all.insert(all.end(), entities.begin(), entities.end());
    all.push_back({0, "ENDSEC"});
    all.push_back({0, "EOF"});
    return Text(all);
}

// A BLOCKS section holding the blocks, each given by its name, base point
// and entity groups.
struct Block {
    std::string name;
    double x = 0.0;
    double y = 0.0;
    Groups entities;
};
inline Groups BlocksSection(const std::vector<Block>& blocks) {
    Groups groups = {{0, "SECTION"}, {2, "BLOCKS"}};
    for (const Block& block : blocks) {
        groups.insert(groups.end(), {{0, "BLOCK"}, {8, "0"}, {2, block.name}, {70, "0"},
                                     {10, std::to_string(block.x)}, {20, std::to_string(block.y)}, {30, "0"}});
        groups.insert(groups.end(), block.entities.begin(), block.entities.end());
        groups.push_back({0, "ENDBLK"});
    }
    groups.push_back({0, "ENDSEC"});
    return groups;
}

inline Groups Insert(const std::string& name, double x, double y) {
    return {{0, "INSERT"}, {8, "0"}, {2, name}, {10, std::to_string(x)}, {20, std::to_string(y)}, {30, "0"}};
}

inline Groups Line(double x1, double y1, double x2, double y2) {
    return {{0, "LINE"},  {8, "0"}, {10, std::to_string(x1)}, {20, std::to_string(y1)}, {30, "0"},
            {11, std::to_string(x2)}, {21, std::to_string(y2)}, {31, "0"}};
}

inline Groups operator+(Groups a, const Groups& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Converted {
    std::string text;
    std::int32_t objects = 0;
    bool complete = false;
    bool overLimit = false;
};

inline Converted Convert(const std::string& drawing, bool sectioned, double step = 18.0) {
    std::istringstream in(drawing);
    ADXFConverter converter(in, sectioned, step);
    converter.Convert();
    return {converter.Text(), converter.ObjectCount(), converter.Complete(), converter.Reader().OverLimit()};
}

// One object of the plain text: its name, its count line (the value, when
// it has one) and its points.
struct PlainObject {
    int count = 0;
    double value = 0.0;
    bool hasValue = false;
    std::vector<std::pair<double, double>> points;
    std::string name;
};

inline std::vector<PlainObject> ReadPlain(const std::string& text) {
    std::istringstream in(text);
    std::vector<PlainObject> objects;
    PlainObject object;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("## Name:", 0) == 0) object.name = line.substr(8);
        if (line.empty() || line[0] == '#') continue;
        std::istringstream head(line);
        if (!(head >> object.count)) break;
        object.hasValue = static_cast<bool>(head >> object.value);
        if (!object.hasValue) object.value = 0.0;
        object.points.resize(static_cast<std::size_t>(object.count));
        for (auto& [x, y] : object.points) in >> x >> y;
        std::getline(in, line);
        objects.push_back(object);
        object.name.clear();
    }
    return objects;
}

// One section of the sectioned text: its kind and the numbers in it (the
// text of a TEXT section is left out), and the colour, its last number.
struct Section {
    std::string kind;
    std::vector<double> numbers;
    std::string text;
};

inline std::vector<Section> ReadSections(const std::string& text) {
    std::istringstream in(text);
    std::vector<Section> sections;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("%%BEGIN ", 0) != 0) continue;
        Section section{line.substr(8), {}, {}};
        bool first = true;
        while (std::getline(in, line) && line.rfind("%%END ", 0) != 0) {
            if (section.kind == "TEXT" && first) {
                section.text = line;
            } else {
                std::istringstream numbers(line);
                for (double v = 0.0; numbers >> v;) section.numbers.push_back(v);
            }
            first = false;
        }
        sections.push_back(section);
    }
    return sections;
}

}  // namespace dxftest
