#pragma once

#include "TestSupport.h"

#include <QListWidget>
#include <QPoint>
#include <QWidget>
#include <functional>
#include <memory>

namespace tw::test {

// A main window loaded from a fresh copy of the demo folder, as the operator finds it after start-up.
// `prepare` may change the copy before the window loads it.
struct LoadedForm {
    explicit LoadedForm(const std::function<void(const DemoCopy&)>& prepare = {});
    DemoCopy demo;
    RecordingPrompts prompts;
    std::unique_ptr<Form1> form;
};

// The texts of a list's entries, first to last.
QStringList texts(const QListWidget& list);

// Takes every write permission from a file.
bool makeReadOnly(const QString& path);

// The rows of a Save after someone else may have written the editor's file since the window read
// it: column `handWrite` ("none", "same bytes" or "other bytes") and column `agreed` (the
// operator's answer, should the save ask).
void addHandWriteRows();

// Writes the file at `path` as the current row says, presses Save through `save` and checks the
// question, the file and its ".bak" copy; `saved` is what the editor writes. A save that went
// through is followed by a second Save that must not ask; a refused one by a second Save that
// asks again and leaves the file as well.
void checkSaveAfterHandWrite(LoadedForm& loaded, const QString& path, const std::function<void()>& save,
                             const QByteArray& saved);

// Presses the left button at `from`, moves to `to` and releases there, with the real pointer of the
// X server (xdotool), so that the toolkit's own drag and drop runs as it does for the operator.
// Returns once the drop has been handled, true when the whole gesture went through.
bool dragWithMouse(const QWidget& fromWidget, QPoint from, const QWidget& toWidget, QPoint to);

} // namespace tw::test
