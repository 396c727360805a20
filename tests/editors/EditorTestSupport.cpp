/*
 * Shared helpers for the editor tests. LoadedForm builds a main window over a fresh demo copy with
 * recorded prompts, lets the caller change the copy, then loads it. Small helpers read a list's
 * texts and take write permission from a file. checkSaveAfterHandWrite writes the editor's file
 * behind its back, saves twice and checks the question, the file and its .bak copy. dragWithMouse
 * drives the real X pointer through xdotool while spinning this process's event loop, and treats a
 * pointer move after the release as proof that the drop was handled.
 */
#include "EditorTestSupport.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QProcess>
#include <QTest>

namespace tw::test {

// makeForm can use demo and prompts in the initializer because LoadedForm declares them before
// form, so they are built first. prepare runs after the form exists but before Form_Load, so its
// changes to the copy are what the window reads.
LoadedForm::LoadedForm(const std::function<void(const DemoCopy&)>& prepare)
    : form(makeForm(demo.root(), prompts)) {
    if (prepare)
        prepare(demo);
    form->Form_Load();
}

QStringList texts(const QListWidget& list) {
    QStringList all;
    // Rows are read in order from 0 to count-1, so an empty list gives an empty QStringList.
    for (int row = 0; row < list.count(); ++row)
        all << list.item(row)->text();
    return all;
}

bool makeReadOnly(const QString& path) {
    // setPermissions replaces the whole set, so only the three read bits remain and every write
    // bit is cleared; the result is false when the change fails.
    return QFile::setPermissions(path,
                                 QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

void addHandWriteRows() {
    QTest::addColumn<QString>("handWrite");
    QTest::addColumn<bool>("agreed");
    QTest::newRow("untouched: saved unasked") << "none" << false;
    // the file's content counts, not its time
    QTest::newRow("same bytes written again: saved unasked") << "same bytes" << false;
    // The two changed rows differ only in the answer, so both the replace path and the keep path
    // of the question are run.
    QTest::newRow("changed, operator replaces it") << "other bytes" << true;
    QTest::newRow("changed, operator keeps it") << "other bytes" << false;
}

void checkSaveAfterHandWrite(LoadedForm& loaded, const QString& path, const std::function<void()>& save,
                             const QByteArray& saved) {
    QFETCH(QString, handWrite);
    QFETCH(bool, agreed);
    // "same bytes" rereads the file so that writing it again stores exactly what is already there;
    // the fixed text is written only for "other bytes".
    const QByteArray handWritten =
        handWrite == QStringLiteral("same bytes") ? readFile(path) : QByteArray("written by hand\r\n");
    if (handWrite != QStringLiteral("none"))
        writeFile(path, handWritten);
    const bool changed = handWrite == QStringLiteral("other bytes");
    // One answer is queued, since at most one question is expected from this save.
    loaded.prompts.answers.assign({agreed});
    const auto messagesBefore = loaded.prompts.messages.size();
    const QString backup = path + QStringLiteral(".bak");

    save();

    // Only "other bytes" asks: with messagesBefore at 3 the count becomes 4 for a changed file and
    // stays 3 for "none" or "same bytes".
    QCOMPARE(loaded.prompts.messages.size(), messagesBefore + (changed ? 1 : 0));
    if (changed) {
        const RecordingPrompts::Message& asked = loaded.prompts.messages.back();
        QCOMPARE(asked.icon, QMessageBox::Question);
        const QString shown = QDir::toNativeSeparators(path);
        // The question must name the path with native separators and also name the backup path
        // next to it.
        QVERIFY2(asked.text.startsWith(shown + QStringLiteral(" was changed on disk")),
                 qPrintable(asked.text));
        QVERIFY2(asked.text.contains(shown + QStringLiteral(".bak")), qPrintable(asked.text));
    }
    // The editor's bytes reach the disk unless a changed file was kept; a .bak copy exists only
    // when a changed file was replaced, and it then holds the hand-written bytes.
    const bool replaced = !changed || agreed;
    QCOMPARE(readFile(path), replaced ? saved : handWritten);
    QCOMPARE(QFile::exists(backup), changed && agreed);
    if (changed && agreed)
        QCOMPARE(readFile(backup), handWritten);

    // what was written is what the next save compares with; a file still changed asks again
    loaded.prompts.answers.clear();
    save();
    // A kept file still differs from what the editor last wrote, so the second save asks once more
    // with no answer queued: "changed, operator keeps it" ends at messagesBefore + 2, and the file
    // still holds the hand-written text.
    QCOMPARE(loaded.prompts.messages.size(), messagesBefore + (changed ? 1 : 0) + (replaced ? 0 : 1));
    QCOMPARE(readFile(path), replaced ? saved : handWritten);
}

namespace {
// Notes when the pointer has reached a given screen position, as seen by this process's events.
class PointerArrival final : public QObject {
public:
    // The filter is application-wide so that it sees moves delivered to any widget; it is removed
    // when the object is destroyed.
    explicit PointerArrival(QPoint at)
        : m_at(at) {
        qApp->installEventFilter(this);
    }
    bool arrived() const { return m_arrived; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // The global position is rounded to whole pixels and must equal the target exactly.
        // Returning false lets every event go on to its receiver.
        if (event->type() == QEvent::MouseMove &&
            static_cast<QMouseEvent*>(event)->globalPosition().toPoint() == m_at)
            m_arrived = true;
        return false;
    }

private:
    QPoint m_at;
    bool m_arrived = false;
};
} // namespace

bool dragWithMouse(const QWidget& fromWidget, QPoint from, const QWidget& toWidget, QPoint to) {
    // xdotool mousemove takes absolute screen coordinates, so both widget-local points are mapped
    // to global ones first.
    const QPoint start = fromWidget.mapToGlobal(from);
    const QPoint end = toWidget.mapToGlobal(to);
    // a few steps, so the drag starts past the drag distance and then passes over the target
    const QPoint started = start + QPoint(QApplication::startDragDistance() + 4, 0);
    // a last move after the release: once it arrives here, the drop before it has been handled
    const QPoint afterwards = end + QPoint(2, 2);
    const auto at = [](QPoint p) {
        return QStringList{QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())};
    };
    const QStringList pause{QStringLiteral("sleep"), QStringLiteral("0.2")};
    // The sequence is: move to start, press, move right past the drag distance, move to one pixel
    // above the target, move onto it, release, then step off by (2,2), with a 0.2-second sleep
    // between steps. For example, with start at (100,100) and a drag distance of 10, `started` is
    // (114,100).
    const QStringList args =
        at(start) + pause + QStringList{QStringLiteral("mousedown"), QStringLiteral("1")} + pause +
        at(started) + pause + at(end - QPoint(0, 1)) + pause + at(end) + pause +
        QStringList{QStringLiteral("mouseup"), QStringLiteral("1")} + pause + at(afterwards);
    // This is set up before xdotool starts, so the final move cannot arrive unseen.
    PointerArrival arrival(afterwards);
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), args);
    if (!xdotool.waitForStarted())
        return false;
    // the gesture needs this process's event loop: the drag runs inside it
    const QDeadlineTimer patience(60000);
    // The loop waits until xdotool has exited and the last move has arrived, or until 60 seconds
    // have passed. qWait runs the event loop in 20 ms slices, which lets the drag run inside it.
    while ((xdotool.state() != QProcess::NotRunning || !arrival.arrived()) && !patience.hasExpired())
        QTest::qWait(20);
    return arrival.arrived() && xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
}

} // namespace tw::test
