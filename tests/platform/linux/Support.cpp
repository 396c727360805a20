// What the platform tests need that differs on Linux.

#include "Support.h"

#include <cstdlib>
#include <fstream>
#include <map>

namespace tw::test::os {

std::optional<std::string> getEnv(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

void setEnv(const std::string& name, const std::optional<std::string>& value) {
    if (value)
        setenv(name.c_str(), value->c_str(), 1);
    else
        unsetenv(name.c_str());
}

char pathListSeparator() {
    return ':';
}

std::string standinProgram(const std::string& fileName) {
    const std::map<std::string, std::string> built = {{"hlds.exe", STANDIN_HLDS},
                                                      {"serverdoc.exe", STANDIN_SERVERDOC}};
    return built.at(fileName);
}

std::string awkwardFolderName() {
    return "srv dir; $(touch x) `id` 'q' \"d\" & ü \\ %TEMP%";
}

std::vector<std::string> systemOnlyArgs() {
    return {"\xff\xfe not UTF-8"}; // an argument is bytes here
}

std::int64_t pidOfNoProcess() {
    long pidMax = 0;
    std::ifstream("/proc/sys/kernel/pid_max") >> pidMax;
    return pidMax; // pids stay below it
}

void processOwnEvents() {}

} // namespace tw::test::os
