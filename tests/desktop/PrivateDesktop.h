#pragma once
// A desktop of the test's own: a virtual X server, a window manager (or none) and the trayer tray
// host, started as scripts/with-display starts them and stopped, in reverse order, at the end.

#include <QProcess>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace tw::test {

class PrivateDesktop {
public:
    // `windowManager`: the program and its arguments, e.g. {"openbox", "--sm-disable"}; empty for
    // a desktop without a window manager.
    explicit PrivateDesktop(const QStringList& windowManager);
    ~PrivateDesktop();
    PrivateDesktop(const PrivateDesktop&) = delete;
    PrivateDesktop& operator=(const PrivateDesktop&) = delete;

    // ":N", the display to give the programs under test.
    QString display() const { return m_display; }
    // Empty when the desktop is ready; otherwise what failed.
    QString problem() const { return m_problem; }
    // The environment for a program on this desktop.
    QProcessEnvironment environment() const;

private:
    QProcess& launch(const QString& program, const QStringList& arguments);
    bool waitFor(const std::function<bool()>& ready);

    std::vector<std::unique_ptr<QProcess>> m_processes;
    QString m_display;
    QString m_problem;
};

} // namespace tw::test
