// The Python interpreter that tests run their reference scripts with.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <string>

namespace testsupport {

// A Python interpreter that can import the module; empty when none can.
inline std::string PythonWithModule(const std::string& module) {
    for (const char* python : {"/usr/bin/python3", "python3"}) {
        const std::string command = std::string(python) + " -c 'import " + module + "' 2>/dev/null";
        const int status = std::system(command.c_str());
        if (status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) return python;
    }
    return {};
}

}  // namespace testsupport
