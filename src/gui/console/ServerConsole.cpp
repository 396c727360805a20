#include "gui/console/ServerConsole.h"

#include <QDir>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTime>
#include <QVBoxLayout>

namespace tw {

namespace {
// Output waiting to be shown beyond this much is cut down to what the scroll-back keeps.
constexpr qsizetype unshownBytesToTrim = 1024 * 1024;
} // namespace

ServerConsole::ServerConsole(const QString& logFolder, QWidget* parent)
    : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmServerConsole"));
    setWindowTitle(QStringLiteral("Server Console"));

    m_output = new QPlainTextEdit(this);
    m_output->setObjectName(QStringLiteral("txtConsoleOutput"));
    m_output->setReadOnly(true);
    // read-only, yet the keyboard still moves through the text and selects it
    m_output->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    m_output->setMaximumBlockCount(scrollBackLines);
    m_output->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_output->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_output->setAccessibleName(QStringLiteral("Server output"));

    m_logFolder = new QLabel(
        QStringLiteral("Logs of the last runs: %1").arg(QDir::toNativeSeparators(logFolder)), this);
    m_logFolder->setObjectName(QStringLiteral("lblLogFolder"));
    m_logFolder->setAccessibleName(QStringLiteral("Log folder"));
    m_logFolder->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    m_logFolder->setFocusPolicy(Qt::StrongFocus);

    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("cmdConsoleClose"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_output, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_logFolder, 1);
    bottom->addWidget(close);
    layout->addLayout(bottom);
    resize(720, 420);

    m_showTimer.setSingleShot(true);
    m_showTimer.setInterval(50);
    connect(&m_showTimer, &QTimer::timeout, this, &ServerConsole::showUnshown);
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
    if (m_unshownBytes > unshownBytesToTrim)
        dropUnshownBeyondScrollBack();
    if (!m_showTimer.isActive())
        m_showTimer.start();
}

// Only the last pieces, those that end with more lines than the scroll-back keeps, are needed; the
// lines of the pieces before them would all be dropped, so they are let go before they pile up.
void ServerConsole::dropUnshownBeyondScrollBack() {
    qsizetype first = m_unshown.size();
    for (qsizetype lineEnds = 0; first > 0 && lineEnds <= scrollBackLines;)
        lineEnds += m_unshown.at(--first).count('\n');
    for (qsizetype i = 0; i < first; ++i)
        m_unshownBytes -= m_unshown.at(i).size();
    m_unshown.remove(0, first);
}

void ServerConsole::showUnshown() {
    m_showTimer.stop();
    dropUnshownBeyondScrollBack();
    QByteArray bytes;
    bytes.reserve(m_unshownBytes);
    for (const QByteArray& piece : std::as_const(m_unshown))
        bytes += piece;
    m_unshown.clear();
    m_unshownBytes = 0;
    appendLines(m_lines.take(bytes, scrollBackLines));
}

void ServerConsole::endRun() {
    showUnshown();
    const QString rest = m_lines.rest();
    m_lines = OutputLines();
    if (!rest.isEmpty())
        appendLines({rest});
}

void ServerConsole::noteEvent(const QString& text) {
    showUnshown(); // the note follows the output that came before it
    appendLines({QStringLiteral("[Tarnwick %1] %2").arg(QTime::currentTime().toString(u"HH:mm:ss"), text)});
}

void ServerConsole::appendLines(const QStringList& lines) {
    if (lines.isEmpty())
        return;
    dropOldestBlocksFor(lines.size());
    m_output->appendPlainText(lines.join(QLatin1Char('\n'))); // one append for the whole batch
}

// The block limit alone would drop the oldest lines one cursor move per line, laying out each of
// them first; for a batch of thousands of lines that would be most of the cost of showing it. So
// room is made here, by character position, which lays out nothing (when the batch fills the
// scroll-back by itself, the old text goes at once). The document still reclaims the removed text:
// memory stays flat over thousands of batches.
void ServerConsole::dropOldestBlocksFor(qsizetype incoming) {
    QTextDocument* document = m_output->document();
    const qsizetype limit = document->maximumBlockCount();
    if (limit <= 0 || document->isEmpty())
        return;
    if (incoming >= limit) {
        m_output->clear();
        return;
    }
    const qsizetype drop = document->blockCount() + incoming - limit;
    if (drop <= 0)
        return;
    QTextCursor cursor(document);
    cursor.setPosition(document->findBlockByNumber(int(drop)).position(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

} // namespace tw
