#pragma once
// Tests and benchmarks reach the main window's controls by their object names (those of Form1.ui):
//     control<QCheckBox>(form, "chkFF").click();

#include <QObject>
#include <QString>

namespace tw::test {

// The one object below `root` named `objectName` that is a `type`. Null when there is none or more
// than one; `problem` then says which, naming the object and the type.
QObject* findControl(QObject& root, const char* objectName, const QMetaObject& type, QString& problem);

// Ends the program with `problem`: a control the test cannot find is a broken test, not a result.
[[noreturn]] void failControlLookup(const QString& problem);

// The control named `objectName` below `form`, as a `T` (a widget, a QMenu or a QAction).
template <class T> T& control(QObject& form, const char* objectName) {
    QString problem;
    QObject* found = findControl(form, objectName, T::staticMetaObject, problem);
    if (!found)
        failControlLookup(problem);
    return *static_cast<T*>(found);
}

} // namespace tw::test
