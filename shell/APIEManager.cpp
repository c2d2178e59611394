/*
 * Loads plug-in libraries and keeps a registry of their descriptors by name. LoadPIEsWithProgress
 * walks the folder; LoadPIEModule checks each library and records a module, whose descriptors pass
 * through RegisterPIEDescriptor; RemoveCollidingPIEs then fills fRegistry. The queries by category
 * read only that registry, so they find nothing until this last step has run. Problems met on the
 * way gather in fProblems and appear in one alert at the end.
 */
#include "shell/APIEManager.h"

#include "framework/Alerts.h"
#include "framework/base/AResourceParser.h"
#include "kit/platform/folders.h"
#include "kit/platform/library.h"
#include "shell/APlugInHost.h"

#include <cstdlib>
#include <filesystem>

namespace {

// Loaded libraries are never unloaded: their descriptors, records and texts
// are used for the whole run.
void KeepLoaded(std::unique_ptr<kit::SharedLibrary> library) {
    // The vector is allocated and never deleted, so no static destructor closes the libraries at
    // exit.
    static auto* loaded = new std::vector<kit::SharedLibrary*>();
    loaded->push_back(library.release());
}

std::string FileNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

APIEManager::APIEManager() = default;
APIEManager::~APIEManager() = default;

APIEManager& APIEManager::Program() {
    // Never deleted, so it can still be used while other static objects are destroyed.
    static auto* manager = new APIEManager();
    return *manager;
}

std::string APIEManager::PlugInFolder() {
    // A variable that is set but empty gives "", which loads nothing; the program folder is not
    // tried then.
    if (const char* folder = std::getenv("VELMO_PIE_FOLDER"); folder != nullptr) return folder;
    const std::string programFolder = kit::ProgramFolder();
    return programFolder.empty() ? std::string() : programFolder + "/VELMOPIE";
}

void APIEManager::LoadPIEsWithProgress(PIELoadProgressFn progress) {
    fProgress = progress;
    LoadPIEs(PlugInFolder());
    RemoveCollidingPIEs();
}

void APIEManager::LoadPIEs(const std::string& folder) {
    if (folder.empty()) return;
    std::error_code error;
    const std::string base = std::filesystem::absolute(folder, error).lexically_normal().string();
    for (const std::string& path : kit::WalkFolder(folder, {".pie", ".so"})) {
        // With the base /p/VELMOPIE, the path /p/VELMOPIE/x/a.pie is shown as x/a.pie.
        std::string shown = std::filesystem::path(path).lexically_relative(base).string();
        // The relative form is empty when only one of the two paths is absolute; the path is then
        // shown as it was found.
        if (shown.empty() || shown.starts_with("..")) shown = path;
        LoadPIEModule(path, shown);
    }
}

void APIEManager::LoadPIEModule(const std::string& path, const std::string& shownName) {
    std::string error;
    std::unique_ptr<kit::SharedLibrary> library = kit::SharedLibrary::Open(path, &error);
    if (library == nullptr) {
        fProblems += "Module " + shownName + " could not be loaded: " + error + "\n";
        return;
    }
    auto version = reinterpret_cast<GetVLMApiVersionFn>(library->Symbol("GetVLMApiVersion"));
    auto functions = reinterpret_cast<GetVLMFunctionsFn>(library->Symbol("GetVLMFunctions"));
    if (version == nullptr) {
        // A library with neither export is a helper of another plug-in.
        if (functions != nullptr) {
            fProblems += "Module " + shownName + " does not tell its interface version (GetVLMApiVersion).\n";
        }
        return;
    }
    // Asked before GetVLMFunctions is called: the table's layout can be relied on only when the
    // versions agree.
    const std::int32_t answered = version();
    if (answered != VLM_API_VERSION) {
        fProblems += "Module " + shownName + " was built for interface version " + std::to_string(answered) +
                     "; this Velmo uses version " + std::to_string(VLM_API_VERSION) + ".\n";
        return;
    }
    if (functions == nullptr) {
        fProblems += "Module " + shownName + " offers nothing (GetVLMFunctions is missing).\n";
        return;
    }
    std::int32_t count = 0;
    const APIEDescriptor* const* table = nullptr;
    functions(&count, &table);
    // The table is the plug-in's own static array: a count below zero, one
    // no module could hold, or a count without a table cannot be read.
    if (count < 0 || count > kMostDescriptors || (count > 0 && table == nullptr)) {
        fProblems += "Module " + shownName + " offers a descriptor table that cannot be read (" +
                     std::to_string(count) + (table == nullptr ? " descriptors, no table" : " descriptors") + ").\n";
        return;
    }
    auto texts = reinterpret_cast<GetVLMModuleTextFn>(library->Symbol("GetVLMModuleText"));
    const std::string fileName = FileNameOf(path);
    auto module = std::make_unique<APIEModule>(texts);
    module->SetName(fileName);
    // A later library of the same file name takes the name over; the
    // earlier one stays loaded.
    fModules[fileName] = std::move(module);
    // Must happen before this function ends, because the descriptors recorded below point into the
    // library.
    KeepLoaded(std::move(library));
    // A null table gets this far only with a count of 0; null entries within a table are skipped.
    for (std::int32_t i = 0; table != nullptr && i < count; ++i) {
        if (table[i] != nullptr) RegisterPIEDescriptor(fileName, table[i]);
    }
}

void APIEManager::RegisterPIEDescriptor(const std::string& fileName, const APIEDescriptor* descriptor) {
    if (fProgress != nullptr) fProgress(fileName, descriptor->name != nullptr ? descriptor->name : "");
    APIEModule* module = FindPIEModule(fileName);
    // Once a duplicate name has removed the module, its remaining descriptors are not added,
    // though their progress is still reported.
    if (module != nullptr && module->IsKept()) module->AddDescriptor(descriptor);
}

void APIEManager::RemoveCollidingPIEs() {
    for (auto& [fileName, module] : fModules) {
        if (!module->IsKept()) continue;
        bool collides = false;
        for (const auto& [name, descriptor] : module->Descriptors()) {
            if (fRegistry.contains(name)) {
                fProblems += "Module " + fileName + " collides with another module." + fileName + " was removed.\n";
                module->Remove();
                collides = true;
                break;
            }
        }
        if (collides) continue;
        for (const auto& [name, descriptor] : module->Descriptors()) fRegistry.emplace(name, descriptor);
    }
    if (!fProblems.empty()) CriticalOkAlert("Some problem encounted during PIE loading:\n" + fProblems);
}

void APIEManager::ListPIEsOfCategory(std::int32_t category, std::vector<const APIEDescriptor*>& descriptors) const {
    for (const auto& [name, descriptor] : fRegistry) {
        if (descriptor->category == category) descriptors.push_back(descriptor);
    }
}

// Keys run in byte order, so with "ABC" and "abc" in one category, "ABC" is returned for either
// spelling.
const APIEDescriptor* APIEManager::FindPIEByName(std::int32_t category, const std::string& name) const {
    const std::string wanted = UpperCaseKeyword(name);
    for (const auto& [key, descriptor] : fRegistry) {
        if (descriptor->category == category && UpperCaseKeyword(key) == wanted) return descriptor;
    }
    return nullptr;
}

// fModules owns the result; it ends when another library of the same file name is recorded.
APIEModule* APIEManager::FindPIEModule(const std::string& fileName) const {
    const auto found = fModules.find(fileName);
    return found != fModules.end() ? found->second.get() : nullptr;
}

void LoadPIEsWithProgress(PIELoadProgressFn progress) {
    APIEManager& manager = APIEManager::Program();
    // The host comes first, so that it is in place when plug-in code runs during loading.
    APlugInHost::InstallFor(manager);
    manager.LoadPIEsWithProgress(progress);
}

void ListPIEsOfCategory(std::int32_t category, std::vector<const APIEDescriptor*>& descriptors) {
    APIEManager::Program().ListPIEsOfCategory(category, descriptors);
}

const APIEDescriptor* FindPIEByName(std::int32_t category, const std::string& name) {
    return APIEManager::Program().FindPIEByName(category, name);
}

APIEModule* FindPIEModule(const std::string& fileName) { return APIEManager::Program().FindPIEModule(fileName); }
