// The plug-in manager: finds the plug-in libraries below the plug-in folder,
// loads them, checks their interface version, asks each for its descriptors,
// removes libraries whose offerings clash and answers the queries through
// which the program reaches the offerings.  Libraries are never unloaded.
//
// Files: every ".pie" of the folder's tree, then every ".so" (any letter
// case), depth first, names in byte order, folder links not followed.  A
// library is recorded only when it answers GetVLMApiVersion with the
// program's version and exports GetVLMFunctions; a file that does not load,
// lacks the version export or answers another version gets a line in the
// problem text; a library with neither export is a helper and is skipped
// silently.
#pragma once

#include "pluginapi/PlugInInterface.h"
#include "shell/APIEModule.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Called with (module file name, descriptor name) before each descriptor is
// added.
using PIELoadProgressFn = void (*)(const std::string& fileName, const std::string& descriptorName);

class APIEManager {
public:
    // More descriptors than any module's table holds: a larger count is
    // reported and the module skipped.
    static constexpr std::int32_t kMostDescriptors = 65536;

    APIEManager();
    ~APIEManager();
    APIEManager(const APIEManager&) = delete;
    APIEManager& operator=(const APIEManager&) = delete;

    // The program's manager; it lives until the process ends.
    static APIEManager& Program();

    // $VELMO_PIE_FOLDER when set, else "VELMOPIE" in the program's folder;
    // "" when neither is known.
    static std::string PlugInFolder();

    // Stores the callback, loads the plug-in folder, then removes the
    // colliding libraries (which reports the problems).
    void LoadPIEsWithProgress(PIELoadProgressFn progress);
    // Every library of the folder's tree; "" loads nothing.
    void LoadPIEs(const std::string& folder);
    // One library by its path; `shownName` names it in problem lines.
    void LoadPIEModule(const std::string& path, const std::string& shownName);
    // Registers the descriptors of every kept module in file-name order; a
    // module offering a name that an earlier module registered is removed
    // whole.  Shows the problem text in one information alert when there is
    // one.
    void RemoveCollidingPIEs();

    // Every registered descriptor of the category, in registry order
    // (ascending names), appended.
    void ListPIEsOfCategory(std::int32_t category, std::vector<const APIEDescriptor*>& descriptors) const;
    // The first registered descriptor of the category whose name equals the
    // name with ASCII letters upper-cased; null when none.
    const APIEDescriptor* FindPIEByName(std::int32_t category, const std::string& name) const;
    // The module recorded under the file name, or null.
    APIEModule* FindPIEModule(const std::string& fileName) const;

    // The recorded modules by file name, removed ones included.
    const std::map<std::string, std::unique_ptr<APIEModule>>& Modules() const { return fModules; }
    const std::map<std::string, const APIEDescriptor*>& Registry() const { return fRegistry; }
    // The lines of load failures and collisions, without the heading.
    const std::string& ProblemText() const { return fProblems; }

private:
    void RegisterPIEDescriptor(const std::string& fileName, const APIEDescriptor* descriptor);

    PIELoadProgressFn fProgress = nullptr;
    std::map<std::string, std::unique_ptr<APIEModule>> fModules;
    std::map<std::string, const APIEDescriptor*> fRegistry;
    std::string fProblems;
};

// The program's manager.
void LoadPIEsWithProgress(PIELoadProgressFn progress);
void ListPIEsOfCategory(std::int32_t category, std::vector<const APIEDescriptor*>& descriptors);
const APIEDescriptor* FindPIEByName(std::int32_t category, const std::string& name);
APIEModule* FindPIEModule(const std::string& fileName);
