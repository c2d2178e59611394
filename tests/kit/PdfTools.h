// Test support: reading printed PDF files with poppler's pdfinfo and
// pdftoppm, and comparing pictures within a tolerance.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "kit/draw/CairoSurface.h"

namespace pdftest {

inline bool OnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (access(((dir.empty() ? "." : dir) + "/" + name).c_str(), X_OK) == 0) return true;
    return false;
}

inline bool HavePdfTools() { return OnPath("pdfinfo") && OnPath("pdftoppm"); }

inline std::string Quoted(const std::string& path) {
    std::string q = "'";
    for (char c : path) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

inline std::string Run(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        std::size_t n = 0;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

struct PdfInfo {
    int pages = 0;
    double width = 0, height = 0;  // of the first page, in points
};

inline PdfInfo ReadInfo(const std::string& path) {
    PdfInfo info;
    std::istringstream lines(Run("pdfinfo " + Quoted(path) + " 2>/dev/null"));
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("Pages:", 0) == 0) info.pages = std::atoi(line.c_str() + 6);
        if (line.rfind("Page size:", 0) == 0) std::sscanf(line.c_str() + 10, " %lf x %lf", &info.width, &info.height);
    }
    return info;
}

// Page `page` (from 1) at 72 dots per inch, one pixel a point, without
// antialiasing; a null surface when it cannot be made.
inline kit::CairoSurface RenderPage(const std::string& pdf, int page, const std::string& folder) {
    const std::string prefix = folder + "/page";
    const std::string n = std::to_string(page);
    Run("pdftoppm -r 72 -aa no -aaVector no -png -singlefile -f " + n + " -l " + n + " " + Quoted(pdf) + " " +
        Quoted(prefix) + " 2>/dev/null");
    std::ifstream in(prefix + ".png", std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes.empty() ? kit::CairoSurface() : kit::CairoSurface::DecodePng(bytes.data(), bytes.size());
}

// Pixels of `a` at (ax, ay) + (x, y) whose colour differs by more than
// `tolerance` (in any channel, 0-255) from `b` at (x, y), over b's size.
inline long FarPixels(const kit::CairoSurface& a, int ax, int ay, const kit::CairoSurface& b, int tolerance) {
    long far = 0;
    for (int y = 0; y < b.Height(); ++y) {
        for (int x = 0; x < b.Width(); ++x) {
            if (ax + x >= a.Width() || ay + y >= a.Height()) {
                ++far;
                continue;
            }
            const std::uint32_t p = a.Pixel(ax + x, ay + y), q = b.Pixel(x, y);
            for (int shift : {0, 8, 16}) {
                const int d = static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF);
                if (d > tolerance || d < -tolerance) {
                    ++far;
                    break;
                }
            }
        }
    }
    return far;
}

}  // namespace pdftest
