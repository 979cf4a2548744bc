// include_check ROOT: reports every include under ROOT/src that breaks the layering of
// the folders, one "path:line: problem" a line; exits with 1 when there is any.

#include <cstdio>

#include "include_check.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: include_check SOURCE-TREE\n");
        return 2;
    }
    const auto problems = IncludeCheck::CheckTree(argv[1]);
    for (const auto& problem : problems) std::printf("%s\n", problem.c_str());
    if (!problems.empty()) {
        std::printf("%zu include problem(s): a folder includes only its own headers and those of the folders "
                    "it stands on (see CMakeLists.txt)\n", problems.size());
        return 1;
    }
    std::printf("Every include under src/ keeps to the folder order\n");
    return 0;
}
