#pragma once
// The folders the file benchmarks work in: a copy of the demo folder on the real disk (never a
// memory file system, so syncing to disk costs what it costs the operator), and a main window
// over it that answers its own message boxes.

#include "gui/common/UserPrompts.h"
#include "gui/window/Form1.h"

#include <QTemporaryDir>
#include <memory>

namespace tw::bench {

// Records message boxes instead of showing them; a benchmark fails when one appears.
class SilentPrompts final : public UserPrompts {
public:
    void message(QWidget*, const QString& title, const QString& text, QMessageBox::Icon) override;
    QString chooseFolder(QWidget*, const QString&) override { return {}; }
    bool ask(QWidget* parent, const QString& title, const QString& text) override {
        message(parent, title, text, QMessageBox::Question);
        return false;
    }
    int choose(QWidget* parent, const QString& title, const QString& text, const QStringList&) override {
        message(parent, title, text, QMessageBox::Question);
        return -1;
    }
};

// A copy of demo/ below `parent`, with hlds.cfg naming the copy's Half-Life folder.
class DemoFolder {
public:
    explicit DemoFolder(const QString& parent);
    QString root() const { return m_dir.path(); }
    QString mod(const QString& name) const;

private:
    QTemporaryDir m_dir;
};

std::unique_ptr<Form1> loadedForm(const QString& launcherFolder, SilentPrompts& prompts);

} // namespace tw::bench
