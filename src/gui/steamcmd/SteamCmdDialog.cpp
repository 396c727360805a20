/*
 * Builds the form shown before an install or an update: an install gets an empty-folder row, an
 * update gets a "Validate" check box, and both get a SteamCMD row unless another program runs the
 * update. The "Browse…" buttons only emit signals, and the caller fills the fields through
 * setFolder and setSteamCmd. The getters return trimmed paths with forward slashes, while the
 * setters show native separators, so a path set and read back comes out in the same form. The help
 * label is shown only while the SteamCMD field is empty.
 */
#include "gui/steamcmd/SteamCmdDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tw {

namespace {
// A line edit with a "Browse…" button beside it, in one row.
QWidget* browseRow(QLineEdit* edit, QPushButton* browse, QWidget* parent) {
    // The row is parented to the dialog, and zero margins keep the edit lined up with the form's
    // other fields.
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // Stretch 1 gives the edit all the spare width, so the button keeps its natural size.
    layout->addWidget(edit, 1);
    layout->addWidget(browse);
    return row;
}
} // namespace

// `kind` decides which one of m_folder and m_validate is created; the other stays null, and
// folder(), validate() and setFolder test for that.
SteamCmdDialog::SteamCmdDialog(Kind kind, const QString& steamCmd, const QString& whereToGet, QWidget* parent,
                               bool chooseSteamCmd)
    : QDialog(parent) {
    const bool install = kind == Kind::Install;
    setObjectName(install ? QStringLiteral("dlgInstallServer") : QStringLiteral("dlgUpdateServer"));
    setWindowTitle(install ? QStringLiteral("Install Server") : QStringLiteral("Update Server"));
    auto* form = new QFormLayout(this);

    if (install) {
        m_folder = new QLineEdit(this);
        m_folder->setObjectName(QStringLiteral("txtInstallFolder"));
        auto* browse = new QPushButton(QStringLiteral("Browse…"), this);
        browse->setObjectName(QStringLiteral("cmdBrowseInstallFolder"));
        browse->setAccessibleName(QStringLiteral("Browse for the folder"));
        connect(browse, &QPushButton::clicked, this, &SteamCmdDialog::folderBrowseRequested);
        auto* label = new QLabel(QStringLiteral("Empty folder:"), this);
        label->setBuddy(m_folder);
        form->addRow(label, browseRow(m_folder, browse, this));
    } else {
        m_validate = new QCheckBox(QStringLiteral("Validate"), this);
        m_validate->setObjectName(QStringLiteral("chkValidate"));
        m_validate->setToolTip(
            QStringLiteral("Check every file of the server; your config files are put back after"));
        form->addRow(m_validate);
    }

    m_steamCmd = new QLineEdit(steamCmd, this);
    m_steamCmd->setObjectName(QStringLiteral("txtSteamCmd"));
    m_help = new QLabel(whereToGet, this);
    m_help->setObjectName(QStringLiteral("lblSteamCmdHelp"));
    if (chooseSteamCmd) {
        auto* browse = new QPushButton(QStringLiteral("Browse…"), this);
        browse->setObjectName(QStringLiteral("cmdBrowseSteamCmd"));
        browse->setAccessibleName(QStringLiteral("Browse for SteamCMD"));
        connect(browse, &QPushButton::clicked, this, &SteamCmdDialog::steamCmdBrowseRequested);
        auto* label = new QLabel(QStringLiteral("SteamCMD:"), this);
        label->setBuddy(m_steamCmd);
        form->addRow(label, browseRow(m_steamCmd, browse, this));
        m_help->setWordWrap(true);
        m_help->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(m_help);
        connect(m_steamCmd, &QLineEdit::textChanged, this, &SteamCmdDialog::showHelp);
    } else {
        // The field is still created, only hidden, so steamCmd() and setSteamCmd never touch a
        // null pointer; showHelp is not connected here, so this fixed text stays visible.
        m_steamCmd->hide();
        m_help->setText(
            QStringLiteral("The program that supervises this server runs the update with its own SteamCMD."));
        m_help->setWordWrap(true);
        form->addRow(m_help);
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)
        ->setText(install ? QStringLiteral("Install") : QStringLiteral("Update"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
    // Sets the starting state: an empty `steamCmd` leaves the help visible, and a found path hides
    // it until the field is cleared.
    if (chooseSteamCmd)
        showHelp();
}

void SteamCmdDialog::showHelp() {
    m_help->setVisible(m_steamCmd->text().isEmpty());
}

QString SteamCmdDialog::folder() const {
    // For example, "  C:\steam\hlds  " comes back as "C:/steam/hlds"; an update dialog has no
    // folder field and returns an empty string.
    return m_folder ? QDir::fromNativeSeparators(m_folder->text().trimmed()) : QString();
}

bool SteamCmdDialog::validate() const {
    // An install dialog has no check box, so it always answers false.
    return m_validate && m_validate->isChecked();
}

QString SteamCmdDialog::steamCmd() const {
    return QDir::fromNativeSeparators(m_steamCmd->text().trimmed());
}

void SteamCmdDialog::setFolder(const QString& folder) {
    // The update dialog has no folder field, so the call does nothing there.
    if (m_folder)
        m_folder->setText(QDir::toNativeSeparators(folder));
}

void SteamCmdDialog::setSteamCmd(const QString& path) {
    // setText emits textChanged, which runs showHelp, so filling the field from "Browse…" hides
    // the help.
    m_steamCmd->setText(QDir::toNativeSeparators(path));
}

} // namespace tw
