// One edit of a server.cfg field until the file is durably replaced (the launcher's own path: the
// change event, the 45 lines, a temporary file synced to disk, renamed, and the folder synced so the
// rename itself lasts), against plain C++ doing the same durable replace: the same bytes to a
// temporary file, fsync, rename, fsync of the folder. Runs alternate between the two.
//
//   bench_field_edit [--runs N] [--folder DIR]      prints ours_ms and baseline_ms (medians)
#include "BenchFolder.h"
#include "BenchTiming.h"
#include "Controls.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

using namespace tw;
using namespace tw::bench;
using tw::test::control;

namespace {

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The plain way: temporary file, write, fsync, close, rename, then fsync of the folder, without
// which the rename may be lost in a power cut.
void replaceDurably(const std::string& target, const QByteArray& bytes) {
    const std::string temporary = target + ".tmp";
    const std::string folder = target.substr(0, target.find_last_of('/') + 1) + ".";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, bytes.constData(), std::size_t(bytes.size())) != bytes.size() ||
        ::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temporary.c_str(), target.c_str()) != 0) {
        std::perror("bench_field_edit: plain write");
        std::exit(1);
    }
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0 || ::fsync(folderFd) != 0 || ::close(folderFd) != 0) {
        std::perror("bench_field_edit: folder sync");
        std::exit(1);
    }
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const int runs = intOption(argc, argv, "runs", 101);
    const DemoFolder demo(QString::fromStdString(textOption(argc, argv, "folder", "/tmp")));
    SilentPrompts prompts;
    const auto form = loadedForm(demo.root(), prompts);
    QLineEdit& field = control<QLineEdit>(*form, "txtTimeLimit");
    const QString serverCfg = demo.mod(QStringLiteral("server.cfg"));
    const std::string plainTarget = demo.mod(QStringLiteral("plain.cfg")).toStdString();

    std::vector<double> ours, plain;
    for (int run = 0; run < runs; ++run) {
        const QString value = QString::number(20 + run % 2);
        Clock::time_point start = Clock::now();
        field.setText(value); // the change event writes server.cfg before setText returns
        ours.push_back(millisecondsSince(start));

        const QByteArray written = fileBytes(serverCfg);
        if (!written.contains(QByteArray("mp_timelimit " + value.toLatin1() + "\r\n"))) {
            std::fprintf(stderr, "bench_field_edit: server.cfg does not hold the edit\n");
            return 1;
        }
        start = Clock::now();
        replaceDurably(plainTarget, written);
        plain.push_back(millisecondsSince(start));
    }
    report("runs", runs);
    report("ours_ms", median(ours));
    report("baseline_ms", median(plain));
    return 0;
}
