/*
 * Shows one install or update's stage, percentage and SteamCMD run, each call to showProgress
 * replacing all three. Cancel, Escape and the close button all go through reject, which only emits
 * cancelRequested and leaves the dialog open.
 */
#include "gui/steamcmd/SteamCmdProgressDialog.h"

#include "core/steamcmd/SteamCmdRunner.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace tw {

namespace {
constexpr int steps = 10000; // the bar counts hundredths of a percent
}

SteamCmdProgressDialog::SteamCmdProgressDialog(const QString& title, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("dlgSteamCmdProgress"));
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    m_stage = new QLabel(this);
    m_stage->setObjectName(QStringLiteral("lblStage"));
    m_percent = new QProgressBar(this);
    m_percent->setObjectName(QStringLiteral("prgPercent"));
    m_percent->setAccessibleName(QStringLiteral("Progress"));
    // A 0..0 range makes the bar a busy indicator until a report carries a percentage.
    m_percent->setRange(0, 0);
    m_run = new QLabel(this);
    m_run->setObjectName(QStringLiteral("lblRun"));
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(m_cancel, &QPushButton::clicked, this, &SteamCmdProgressDialog::reject);
    layout->addWidget(m_stage);
    layout->addWidget(m_percent);
    layout->addWidget(m_run);
    layout->addWidget(m_cancel, 0, Qt::AlignRight);
    setMinimumWidth(420);
}

void SteamCmdProgressDialog::showProgress(const SteamCmdProgress& progress) {
    QString stage = progress.stage;
    // Only the first letter is raised, so "downloading" shows as "Downloading".
    if (!stage.isEmpty())
        stage[0] = stage[0].toUpper();
    m_stage->setText(stage);
    if (progress.percent < 0) {
        m_percent->setRange(0, 0); // busy
    } else {
        m_percent->setRange(0, steps);
        // For example, 42.37 percent gives lround(42.37 * 10000 / 100) = 4237 steps, and the bar's
        // text reads "42.37%".
        m_percent->setValue(int(std::lround(progress.percent * steps / 100)));
        m_percent->setFormat(QStringLiteral("%1%").arg(progress.percent, 0, 'f', 2));
    }
    // A run of 0 or less clears the line.
    m_run->setText(
        progress.run > 0
            ? QStringLiteral("SteamCMD run %1 of at most %2").arg(progress.run).arg(progress.maxRuns)
            : QString());
}

void SteamCmdProgressDialog::reject() {
    // QDialog::reject is not called, so the dialog stays open; disabling Cancel keeps that button
    // from emitting again.
    m_cancel->setEnabled(false);
    m_stage->setText(QStringLiteral("Cancelling…"));
    emit cancelRequested(); // the dialog closes when the files are back
}

} // namespace tw
