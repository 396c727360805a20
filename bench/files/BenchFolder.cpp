/*
 * Builds the benchmarks' working folder by copying the demo tree into a new temporary folder and
 * writing hlds.cfg there, and builds a main window loaded over it. SilentPrompts turns any prompt
 * into a printed message and exit status 1.
 */
#include "BenchFolder.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>

namespace tw::bench {

void SilentPrompts::message(QWidget*, const QString& title, const QString& text, QMessageBox::Icon) {
    std::fprintf(stderr, "bench: unexpected message box \"%s\": %s\n", qPrintable(title), qPrintable(text));
    std::exit(1);
}

DemoFolder::DemoFolder(const QString& parent)
    : m_dir(parent + QStringLiteral("/demo-XXXXXX")) {
    const QString demo = QStringLiteral(TARNWICK_DEMO_DIR);
    QDirIterator it(demo, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        // Takes the part of the path below the demo folder and places it under the copy's root.
        const QString target = root() + source.mid(demo.size());
        if (QFileInfo(source).isDir())
            QDir().mkpath(target);
        else
            QFile::copy(source, target);
    }
    QFile settings(root() + QStringLiteral("/hlds.cfg"));
    if (!settings.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::exit(1);
    // Writes one line: the copy's Half-Life folder in quotes, an empty quoted field, then CRLF.
    settings.write("\"" + QFile::encodeName(root() + QStringLiteral("/HalfLife")) + "\",\"\"\r\n");
}

QString DemoFolder::mod(const QString& name) const {
    return root() + QStringLiteral("/HalfLife/cstrike/") + name;
}

std::unique_ptr<Form1> loadedForm(const QString& launcherFolder, SilentPrompts& prompts) {
    Environment env;
    env.launcherFolder = launcherFolder;
    env.prompts = &prompts;
    auto form = std::make_unique<Form1>(std::move(env));
    // Form_Load runs before the window is returned, so callers get it already loaded.
    form->Form_Load();
    return form;
}

} // namespace tw::bench
