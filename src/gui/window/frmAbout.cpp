/*
 * Builds the About dialog: a modeless tool window holding a read-only text with the build's
 * version and web site filled into its placeholders, at a fixed 360 by 220 size.
 */
#include "gui/window/frmAbout.h"

#include "BuildConfig.h"
#include "gui/common/WindowPlacement.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace tw {

frmAbout::frmAbout(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About:"));
    setModal(false);
    auto* text = new QPlainTextEdit(this);
    text->setObjectName(QStringLiteral("txtAbout"));
    text->setAccessibleName(QStringLiteral("About"));
    text->setReadOnly(true);
    text->setPlainText(
        QStringLiteral("Tarnwick %1\n\n"
                       "A front end for running a Half-Life or Half-Life mod dedicated server: "
                       "it keeps server.cfg, mapcycle.txt and motd.txt in step with one window, "
                       "starts and stops the server, keeps it up and runs it on a schedule.\n\n"
                       "Written by the Tarnwick developers.\n\n"
                       "Contact and updates: %2")
            .arg(QString::fromUtf8(build::version), QString::fromUtf8(build::webSite)));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    setFixedSize(360, 220);
}

void frmAbout::showEvent(QShowEvent* event) {
    // The base handling runs first; the dialog is then centred on every showing, not only the
    // first.
    QDialog::showEvent(event);
    centreOnScreen(*this);
}

} // namespace tw
