#include "EditorTestSupport.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

namespace tw::test {

LoadedForm::LoadedForm(const std::function<void(const DemoCopy&)>& prepare)
    : form(makeForm(demo.root(), prompts)) {
    if (prepare)
        prepare(demo);
    form->Form_Load();
}

QStringList texts(const QListWidget& list) {
    QStringList all;
    for (int row = 0; row < list.count(); ++row)
        all << list.item(row)->text();
    return all;
}

bool makeReadOnly(const QString& path) {
    return QFile::setPermissions(path,
                                 QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

bool dragWithMouse(const QWidget& fromWidget, QPoint from, const QWidget& toWidget, QPoint to) {
    const QPoint start = fromWidget.mapToGlobal(from);
    const QPoint end = toWidget.mapToGlobal(to);
    // a few steps, so the drag starts past the drag distance and then passes over the target
    const QPoint started = start + QPoint(QApplication::startDragDistance() + 4, 0);
    const auto at = [](QPoint p) {
        return QStringList{"mousemove", QString::number(p.x()), QString::number(p.y())};
    };
    const QStringList pause{"sleep", "0.2"};
    QStringList args = at(start) + pause + QStringList{"mousedown", "1"} + pause + at(started) + pause +
                       at(end - QPoint(0, 1)) + pause + at(end) + pause + QStringList{"mouseup", "1"};
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), args);
    if (!xdotool.waitForStarted())
        return false;
    // the gesture needs this process's event loop: the drag runs inside it
    const QDeadlineTimer patience(60000);
    while (xdotool.state() != QProcess::NotRunning && !patience.hasExpired())
        QTest::qWait(20);
    return xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
}

} // namespace tw::test
