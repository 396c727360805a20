// FindFile walking a whole tree of 100,000 entries for a name that is not there, against
// `find ROOT -name NAME` over the same tree. The tree is made once and kept (a stamp file marks it
// complete). Runs alternate between the two, after one warm-up walk each.
//
//   bench_find_file --tree DIR [--runs N]      prints entries, ours_ms and baseline_ms (medians)
#include "BenchTiming.h"
#include "core/text/PathHelpers.h"

#include <QString>
#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace tw::bench;
namespace fs = std::filesystem;

namespace {

constexpr int fanOut = 10;       // folders per folder, three levels deep: 1,110 folders
constexpr int entries = 100'000; // folders and files together
const char* const missingName = "no_such_map.bsp";

std::string mapName(int number) {
    char name[32];
    std::snprintf(name, sizeof name, "map%d.bsp", number);
    return name;
}

// Three levels of folders, the files spread evenly over the deepest ones.
void makeTree(const fs::path& root) {
    std::vector<fs::path> leaves;
    for (int a = 0; a < fanOut; ++a)
        for (int b = 0; b < fanOut; ++b)
            for (int c = 0; c < fanOut; ++c) {
                char relative[32];
                std::snprintf(relative, sizeof relative, "d%d/d%d/d%d", a, b, c);
                const fs::path leaf = root / relative;
                fs::create_directories(leaf);
                leaves.push_back(leaf);
            }
    int made = fanOut + fanOut * fanOut + fanOut * fanOut * fanOut;
    for (int i = 0; made < entries; ++i, ++made)
        std::ofstream(leaves[std::size_t(i) % leaves.size()] / mapName(i));
}

} // namespace

int main(int argc, char** argv) {
    const fs::path root = textOption(argc, argv, "tree", "");
    const int runs = intOption(argc, argv, "runs", 21);
    if (root.empty()) {
        std::fprintf(stderr, "usage: bench_find_file --tree DIR [--runs N]\n");
        return 2;
    }
    const fs::path stamp = root / "complete";
    if (!fs::exists(stamp)) {
        fs::remove_all(root);
        makeTree(root);
        std::ofstream(stamp) << entries << '\n';
    }
    const QString rootText = QString::fromStdString(root.string());
    const std::vector<std::vector<std::string>> find{{"find", root.string(), "-name", missingName}};

    std::vector<double> ours, tool;
    for (int run = -1; run < runs; ++run) { // run -1 warms the file system's caches for both
        const Clock::time_point start = Clock::now();
        if (!tw::FindFile(QString::fromLatin1(missingName), rootText).isEmpty()) {
            std::fprintf(stderr, "bench_find_file: found a file that is not there\n");
            return 1;
        }
        const double oursMs = millisecondsSince(start);
        const double toolMs = runCommandsMs(find);
        if (run >= 0) {
            ours.push_back(oursMs);
            tool.push_back(toolMs);
        }
    }
    report("entries", entries);
    report("ours_ms", median(ours));
    report("baseline_ms", median(tool));
    return 0;
}
