#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace tw {

struct SteamCmdProgress;

// Where an install or update is: the stage, the percentage and the SteamCMD run, with Cancel.
class SteamCmdProgressDialog final : public QDialog {
    Q_OBJECT
public:
    SteamCmdProgressDialog(const QString& title, QWidget* parent);

    void showProgress(const SteamCmdProgress& progress);

signals:
    void cancelRequested();

protected:
    void reject() override; // Escape and the window's close button cancel too

private:
    QLabel* m_stage = nullptr;
    QProgressBar* m_percent = nullptr;
    QLabel* m_run = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace tw
