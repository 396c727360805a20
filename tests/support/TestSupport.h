#pragma once

#include "app/Form1.h"
#include "app/UserPrompts.h"

#include <QStringList>
#include <QTemporaryDir>

#include <deque>
#include <memory>

namespace tw::test {

// Stands in for the operator: records every message box and answers folder choosers from a queue.
class RecordingPrompts final : public UserPrompts {
public:
    struct Message {
        QString title;
        QString text;
        QMessageBox::Icon icon;
    };
    void message(QWidget* parent, const QString& title, const QString& text, QMessageBox::Icon icon) override;
    QString chooseFolder(QWidget* parent, const QString& prompt) override;

    std::vector<Message> messages;
    std::deque<QString> folderAnswers; // empty queue: the operator cancels
    QStringList texts() const;
};

// A fresh copy of the demo folder in a temporary folder, with hlds.cfg naming its Half-Life folder.
class DemoCopy {
public:
    DemoCopy();
    QString root() const { return m_dir.path(); }
    QString halfLife() const { return m_dir.path() + QStringLiteral("/HalfLife"); }
    QString mod(const QString& name = {}) const;
    bool isValid() const { return m_dir.isValid(); }

private:
    QTemporaryDir m_dir;
};

// Writes `bytes` to `path`, creating folders as needed.
void writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);

// A main window over `launcherFolder` answering through `prompts`, not yet loaded.
std::unique_ptr<Form1> makeForm(const QString& launcherFolder, RecordingPrompts& prompts, Environment env = {});

} // namespace tw::test
