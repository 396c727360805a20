#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace tw {

// The dialog before an install or an update: where to install (install), "Validate" (update), and
// the SteamCMD to run, with where to get SteamCMD when none is found.
class SteamCmdDialog final : public QDialog {
    Q_OBJECT
public:
    enum class Kind { Install, Update };
    // `steamCmd`: the one found or chosen, empty when none; `whereToGet`: shown while the field is empty.
    // Without `chooseSteamCmd` there is no SteamCMD field (another program runs the update with its own).
    SteamCmdDialog(Kind kind, const QString& steamCmd, const QString& whereToGet, QWidget* parent,
                   bool chooseSteamCmd = true);

    QString folder() const;
    bool validate() const;
    QString steamCmd() const;
    void setFolder(const QString& folder);
    void setSteamCmd(const QString& path);

signals:
    // The "Browse…" buttons: the part asks the operator and fills the field.
    void folderBrowseRequested();
    void steamCmdBrowseRequested();

private:
    void showHelp();

    QLineEdit* m_folder = nullptr;
    QCheckBox* m_validate = nullptr;
    QLineEdit* m_steamCmd = nullptr;
    QLabel* m_help = nullptr;
};

} // namespace tw
