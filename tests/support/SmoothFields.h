// The fields and node sets on which the smooth contouring is compared with
// scipy's Clough-Tocher interpolant: Franke's function and a steep front on
// the unit square, at random, jittered and survey-line nodes, and the
// scratch files of the peer's scripts.
#pragma once

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TriangulatedNodes.h"

namespace testsupport {

inline double Front(double x, double y) { return std::tanh(8 * (x + 0.5 * y - 0.75)); }

inline double Franke(double x, double y) {
    return 0.75 * std::exp(-((9 * x - 2) * (9 * x - 2) + (9 * y - 2) * (9 * y - 2)) / 4) +
           0.75 * std::exp(-(9 * x + 1) * (9 * x + 1) / 49 - (9 * y + 1) / 10) +
           0.5 * std::exp(-((9 * x - 7) * (9 * x - 7) + (9 * y - 3) * (9 * y - 3)) / 4) -
           0.2 * std::exp(-(9 * x - 4) * (9 * x - 4) - (9 * y - 7) * (9 * y - 7));
}

enum class NodeLayout { kRandom, kJittered, kTransects };

// About `count` nodes on a square grid of the unit square, each moved at
// random by up to 0.3 of the grid's spacing either way.
inline NodeSet JitteredNodes(std::int32_t count) {
    std::mt19937_64 engine(119);
    std::uniform_real_distribution<double> jitter(-0.3, 0.3);
    const auto side = static_cast<std::int32_t>(std::lround(std::sqrt(count)));
    NodeSet nodes;
    for (std::int32_t j = 0; j < side; ++j) {
        for (std::int32_t i = 0; i < side; ++i) {
            nodes.x.push_back((i + 0.5 + jitter(engine)) / side);
            nodes.y.push_back((j + 0.5 + jitter(engine)) / side);
        }
    }
    return nodes;
}

// 12 survey lines, 0.083 apart and slightly slanted, of 80 nodes 0.0125
// apart each.
inline NodeSet TransectNodes() {
    NodeSet nodes;
    for (int line = 0; line < 12; ++line) {
        for (int i = 0; i < 80; ++i) {
            const double x = 0.00625 + 0.0125 * i;
            nodes.x.push_back(x);
            nodes.y.push_back(0.04 + line / 12.0 + 0.03 * (x - 0.5) + 0.002 * (line % 3));
        }
    }
    return nodes;
}

// The nodes of a layout; random ones from the seed.
inline NodeSet NodesOf(NodeLayout layout, std::int32_t count, std::uint64_t seed = 119) {
    switch (layout) {
        case NodeLayout::kRandom:
            return RandomNodes(count, seed);
        case NodeLayout::kJittered:
            return JitteredNodes(count);
        case NodeLayout::kTransects:
            break;
    }
    return TransectNodes();
}

// A scratch file of this process for the peer's scripts.
inline std::string PeerScratchFile(const std::string& stem) {
    return testing::TempDir() + "velmo-ct-" + std::to_string(getpid()) + "-" + stem;
}

// The peer's values: reads the nodes (x y z) and the places (x y), writes
// the interpolant's value at each place ("nan" outside its hull).
inline constexpr const char* kCloughTocherValues = R"(
import sys
import numpy as np
from scipy.interpolate import CloughTocher2DInterpolator
nodes = np.loadtxt(sys.argv[1], ndmin=2)
places = np.loadtxt(sys.argv[2], ndmin=2)
f = CloughTocher2DInterpolator(nodes[:, :2], nodes[:, 2], rescale=True)
np.savetxt(sys.argv[3], f(places[:, 0], places[:, 1]), fmt="%.17g")
)";

// Runs the peer's script with the arguments; false when it fails.
inline bool RunPeerScript(const std::string& python, const char* script, const std::vector<std::string>& arguments) {
    const std::string file = PeerScratchFile("peer.py");
    std::ofstream(file) << script;
    std::string command = python + " " + file;
    for (const std::string& argument : arguments) command += " " + argument;
    const bool ran = std::system(command.c_str()) == 0;
    std::remove(file.c_str());
    return ran;
}

// The numbers of a file, a word each ("nan" for a value the peer has not).
inline std::vector<double> ReadNumbers(const std::string& file) {
    std::vector<double> numbers;
    std::ifstream in(file);
    std::string word;
    while (in >> word) numbers.push_back(std::strtod(word.c_str(), nullptr));
    return numbers;
}

}  // namespace testsupport
