#pragma once
// The include check: reads every #include under src/ and reports each one that breaks
// the layering of the folders.
//
// The layers are the folders of src/ in the order the top CMakeLists.txt adds them
// (its `foreach(folder ...)` list). A folder may include its own headers and those of a
// folder it stands on: one listed before it that its library links, directly or through
// another library (the DEPENDS of each bounzel_library call). Folders that share a level
// (graphics and sound, frontend and minigames) link neither way, so neither includes the
// other. Only src/platform may include the operating system's headers; SDL's, the C++
// and C standard library's and the outside libraries' headers are open to every folder.

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace IncludeCheck {

struct SLayers {
    std::vector<std::string> order;                      // the folders of src/, lowest first
    std::map<std::string, std::set<std::string>> links;  // folder -> folders it stands on
};

// The folder order from the top CMakeLists.txt's text; empty when it has no folder list.
std::vector<std::string> ReadFolderOrder(const std::string& topListsText);

// Reads the order and every folder's libraries from a source tree (root/CMakeLists.txt
// and root/src/**/CMakeLists.txt). Problems with the declarations themselves, such as a
// folder that links a later one, go to problems.
SLayers ReadLayers(const std::filesystem::path& root, std::vector<std::string>& problems);

// The problems in one source file of the given folder, each as "path:line: text".
void CheckSource(const SLayers& layers, const std::string& folder, const std::string& shownPath,
                 const std::string& text, std::vector<std::string>& problems);

// Every problem of the tree under root, in a stable order.
std::vector<std::string> CheckTree(const std::filesystem::path& root);

}  // namespace IncludeCheck
