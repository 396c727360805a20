// The start-up load (Form_Load: launcher settings, mods, the maps list, mapcycle.txt, motd.txt,
// server.cfg) on a Half-Life folder with 5,000 maps and 1,000-line mapcycle.txt and motd.txt,
// against reading the same folder and files with `ls` and `cat`. Each run loads a new main window;
// only the load is timed. Runs alternate between the two, after one warm-up each.
//
//   bench_big_folder [--runs N] [--folder DIR]      prints ours_ms and baseline_ms (medians)
#include "BenchFolder.h"
#include "BenchTiming.h"
#include "Controls.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <cstdio>

using namespace tw;
using namespace tw::bench;
using tw::test::control;

namespace {

constexpr int maps = 5000;
constexpr int lines = 1000;

void writeLines(const QString& path, const QString& pattern) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::exit(1);
    for (int i = 0; i < lines; ++i)
        file.write(pattern.arg(i).toUtf8() + "\r\n");
}

// The demo folder grown to the benchmark's size.
void enlarge(const DemoFolder& demo) {
    for (int i = 0; i < maps; ++i) {
        QFile map(demo.mod(QStringLiteral("maps/bench_map_%1.bsp").arg(i)));
        if (!map.open(QIODevice::WriteOnly))
            std::exit(1);
    }
    writeLines(demo.mod(QStringLiteral("mapcycle.txt")), QStringLiteral("bench_map_%1"));
    writeLines(demo.mod(QStringLiteral("motd.txt")), QStringLiteral("Line %1 of the message, with a comma"));
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const int runs = intOption(argc, argv, "runs", 21);
    const DemoFolder demo(QString::fromStdString(textOption(argc, argv, "folder", "/tmp")));
    enlarge(demo);
    const std::vector<std::vector<std::string>> tools{{"ls", demo.mod(QStringLiteral("maps")).toStdString()},
                                                      {"cat",
                                                       demo.mod(QStringLiteral("mapcycle.txt")).toStdString(),
                                                       demo.mod(QStringLiteral("motd.txt")).toStdString()}};

    SilentPrompts prompts;
    std::vector<double> ours, tool;
    for (int run = -1; run < runs; ++run) {
        Environment env;
        env.launcherFolder = demo.root();
        env.prompts = &prompts;
        Form1 form(std::move(env));
        const Clock::time_point start = Clock::now();
        form.Form_Load();
        const double oursMs = millisecondsSince(start);
        if (control<QListWidget>(form, "File2").count() < maps ||
            control<QListWidget>(form, "lstMapCycle").count() != lines ||
            control<QListWidget>(form, "lstMotd").count() != lines) {
            std::fprintf(stderr, "bench_big_folder: the load did not show every map and line\n");
            return 1;
        }
        const double toolMs = runCommandsMs(tools);
        if (run >= 0) {
            ours.push_back(oursMs);
            tool.push_back(toolMs);
        }
    }
    report("ours_ms", median(ours));
    report("baseline_ms", median(tool));
    return 0;
}
