#include "gui/console/ServerConsole.h"

#include <QDir>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>

namespace tw {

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
    m_unshown += bytes;
    if (!m_showTimer.isActive())
        m_showTimer.start();
}

void ServerConsole::showUnshown() {
    m_showTimer.stop();
    appendLines(m_lines.take(m_unshown, scrollBackLines));
    m_unshown.clear();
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
    m_output->appendPlainText(lines.join(QLatin1Char('\n'))); // one append for the whole batch
}

} // namespace tw
