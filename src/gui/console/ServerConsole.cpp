#include "gui/console/ServerConsole.h"

#include "core/supervision/CommandHistory.h"
#include "gui/console/ConsoleLineDelegate.h"
#include "gui/console/ConsoleLines.h"
#include "gui/console/IncidentList.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QTime>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace tw {

namespace {
// Output waiting to be shown is cut down to what the scroll-back keeps each time this much more
// has come: enough that looking back for the scroll-back's lines costs little per byte read.
constexpr qsizetype unshownBytesBetweenTrims = 1024 * 1024;
} // namespace

ServerConsole::ServerConsole(const QString& logFolder, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_unshownBytesToTrim(unshownBytesBetweenTrims) {
    setObjectName(QStringLiteral("frmServerConsole"));
    setWindowTitle(QStringLiteral("Server Console"));

    // A list of lines of one height lays out and draws only the lines on screen: a burst of
    // thousands of lines costs little more than the few that are seen.
    m_shown = new ConsoleLines(scrollBackLines, this);
    m_output = new QListView(this);
    m_output->setObjectName(QStringLiteral("txtConsoleOutput"));
    m_output->setModel(m_shown);
    m_output->setItemDelegate(new ConsoleLineDelegate(*m_shown, m_output));
    m_output->setUniformItemSizes(true);
    m_output->setWordWrap(false);
    m_output->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_output->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_output->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_output->setAccessibleName(QStringLiteral("Server output"));

    auto* copy = new QAction(QStringLiteral("Copy"), m_output);
    copy->setObjectName(QStringLiteral("actConsoleCopy"));
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(copy, &QAction::triggered, this, &ServerConsole::copySelectedLines);
    m_output->addAction(copy);
    m_output->setContextMenuPolicy(Qt::ActionsContextMenu);

    m_logFolder = new QLabel(
        QStringLiteral("Logs of the last runs: %1").arg(QDir::toNativeSeparators(logFolder)), this);
    m_logFolder->setObjectName(QStringLiteral("lblLogFolder"));
    m_logFolder->setAccessibleName(QStringLiteral("Log folder"));
    m_logFolder->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    m_logFolder->setFocusPolicy(Qt::StrongFocus);

    auto* commandLabel = new QLabel(QStringLiteral("Command:"), this);
    commandLabel->setObjectName(QStringLiteral("lblCommand"));
    m_command = new QLineEdit(this);
    m_command->setObjectName(QStringLiteral("txtCommand"));
    m_command->setAccessibleName(QStringLiteral("Command"));
    m_command->installEventFilter(this);
    commandLabel->setBuddy(m_command);
    connect(m_command, &QLineEdit::returnPressed, this, &ServerConsole::enterCommand);
    setCommandsEnabled(false);

    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("cmdConsoleClose"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_output, 1);
    auto* commandRow = new QHBoxLayout;
    commandRow->addWidget(commandLabel);
    commandRow->addWidget(m_command, 1);
    layout->addLayout(commandRow);
    m_incidents = new IncidentList(this);
    m_incidents->setMaximumHeight(140);
    layout->addWidget(m_incidents);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_logFolder, 1);
    bottom->addWidget(close);
    layout->addLayout(bottom);
    resize(720, 420);

    m_showTimer.setSingleShot(true);
    m_showTimer.setInterval(50);
    connect(&m_showTimer, &QTimer::timeout, this, &ServerConsole::showUnshown);
}

void ServerConsole::setCommandsEnabled(bool enabled) {
    m_command->setEnabled(enabled);
    m_command->setToolTip(enabled ? QStringLiteral("A console command for the server; Up and Down walk the "
                                                   "commands typed before.")
                                  : QStringLiteral("No server is running: commands can be typed once "
                                                   "the server has been started."));
}

void ServerConsole::enterCommand() {
    const QString command = m_command->text().trimmed();
    if (command.isEmpty() || !m_command->isEnabled())
        return;
    m_command->clear();
    emit commandEntered(command);
}

bool ServerConsole::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_command || event->type() != QEvent::KeyPress || !m_history)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Up && key != Qt::Key_Down)
        return QWidget::eventFilter(watched, event);
    if (const std::optional<QString> shown = key == Qt::Key_Up ? m_history->older() : m_history->newer())
        m_command->setText(*shown);
    return true;
}

void ServerConsole::showReply(const QString& text) {
    if (text.isEmpty())
        return;
    takeUnshownLines(); // the reply follows its echo and the output that came before it
    m_unshownLines += text.toUtf8();
    if (!m_unshownLines.endsWith('\n'))
        m_unshownLines += '\n';
    showUnshown(); // one reply a command typed, never a burst: it is shown at once
}

void ServerConsole::showConsole() {
    show();
    raise();
    activateWindow();
}

void ServerConsole::beginRun(const QString& logPath, const QString& problem) {
    endRun();
    noteEvent(problem.isEmpty() ? QStringLiteral("Server started; its output is kept in %1")
                                      .arg(QDir::toNativeSeparators(logPath))
                                : problem);
}

void ServerConsole::appendOutput(const QByteArray& bytes) {
    m_unshown.append(bytes);
    m_unshownBytes += bytes.size();
    if (m_unshownBytes > m_unshownBytesToTrim) {
        dropUnshownBeyondScrollBack();
        // output with few line feeds is cut into lines at once, which cuts an endless line short
        if (m_unshownBytes > unshownBytesBetweenTrims)
            takeUnshownLines();
    }
    showSoon();
}

void ServerConsole::showSoon() {
    if (!m_showTimer.isActive())
        m_showTimer.start();
}

// Only the last pieces, those that end with more lines than the scroll-back keeps, are needed; the
// lines of the pieces before them would all be dropped, so they are let go before they pile up.
void ServerConsole::dropUnshownBeyondScrollBack() {
    qsizetype first = m_unshown.size();
    for (qsizetype lineEnds = 0; first > 0 && lineEnds <= scrollBackLines;)
        lineEnds += lineFeedsBack(m_unshown.at(--first), scrollBackLines + 1 - lineEnds).found;
    for (qsizetype i = 0; i < first; ++i)
        m_unshownBytes -= m_unshown.at(i).size();
    m_unshown.remove(0, first);
    m_unshownBytesToTrim = m_unshownBytes + unshownBytesBetweenTrims;
}

void ServerConsole::takeUnshownLines() {
    if (m_unshown.isEmpty())
        return;
    dropUnshownBeyondScrollBack();
    QByteArray bytes = m_unshown.size() == 1 ? m_unshown.first() : QByteArray(); // one piece: not copied
    if (m_unshown.size() > 1) {
        bytes.reserve(m_unshownBytes);
        for (const QByteArray& piece : std::as_const(m_unshown))
            bytes += piece;
    }
    m_unshown.clear();
    m_unshownBytes = 0;
    m_unshownBytesToTrim = unshownBytesBetweenTrims;
    m_unshownLines += m_outputLines.take(bytes, scrollBackLines);
    // of the lines that wait, only those the scroll-back keeps
    const qsizetype before = lineFeedsBack(m_unshownLines, scrollBackLines + 1).at;
    if (before >= 0)
        m_unshownLines.remove(0, before + 1);
}

void ServerConsole::showUnshown() {
    m_showTimer.stop();
    takeUnshownLines();
    appendLines(std::exchange(m_unshownLines, {}));
}

void ServerConsole::endRun() {
    takeUnshownLines();
    if (!m_outputLines.rest().isEmpty())
        m_unshownLines += m_outputLines.rest() + '\n';
    m_outputLines = OutputLines();
    showUnshown();
}

void ServerConsole::noteEvent(const QString& text) {
    takeUnshownLines(); // the note follows the output that came before it
    m_unshownLines +=
        QStringLiteral("[Tarnwick %1] %2\n").arg(QTime::currentTime().toString(u"HH:mm:ss"), text).toUtf8();
    showSoon();
}

// Like a terminal, the view follows the newest line unless the operator has scrolled up to read.
void ServerConsole::appendLines(const QByteArray& lines) {
    if (lines.isEmpty())
        return;
    const QScrollBar* bar = m_output->verticalScrollBar();
    const bool follow = bar->value() >= bar->maximum();
    const ConsoleLines::Appended appended = m_shown->append(lines);
    if (appended != ConsoleLines::Appended::Rows && m_output->selectionModel()->hasSelection())
        m_output->clearSelection(); // every line selected is gone
    // rows that only show other text stay where they are: the view is still at the newest line
    if (follow && appended != ConsoleLines::Appended::Text)
        m_output->scrollToBottom();
}

void ServerConsole::copySelectedLines() {
    QModelIndexList rows = m_output->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    std::sort(rows.begin(), rows.end()); // in the order they were shown, not the order picked
    QStringList text;
    text.reserve(rows.size());
    for (const QModelIndex& row : std::as_const(rows))
        text << m_shown->line(row.row());
    QGuiApplication::clipboard()->setText(text.join(QLatin1Char('\n')));
}

} // namespace tw
