// A temporary plug-in folder that a test fills with copies of the test
// plug-ins under the names it needs; removed with everything in it.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace shelltest {

class PlugInFolder {
public:
    PlugInFolder() {
        static int serial = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("velmo-pie-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~PlugInFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    PlugInFolder(const PlugInFolder&) = delete;
    PlugInFolder& operator=(const PlugInFolder&) = delete;

    // Copies the built test plug-in `built` (without ".pie") to the relative
    // path, making its folders.
    void Add(const std::string& built, const std::string& relative) const {
        const auto target = path_ / relative;
        std::filesystem::create_directories(target.parent_path());
        std::filesystem::copy_file(std::string(VELMO_BINARY_DIR) + "/tests/plugins/" + built + ".pie", target);
    }
    void AddText(const std::string& relative, const std::string& text) const {
        const auto target = path_ / relative;
        std::filesystem::create_directories(target.parent_path());
        std::ofstream(target) << text;
    }
    void AddFolderLink(const std::string& relative, const std::string& pointsTo) const {
        const auto link = path_ / relative;
        std::filesystem::create_directories(link.parent_path());
        std::filesystem::create_directory_symlink(pointsTo, link);
    }
    std::string Path() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

}  // namespace shelltest
