/*
 * Implements the operator dialogs with QMessageBox and QFileDialog; each message box shows its
 * text as plain text, so markup in file names or messages is shown literally.
 */
#include "gui/common/UserPrompts.h"

#include <QFileDialog>
#include <QPushButton>

namespace tw {

void DialogPrompts::message(QWidget* parent, const QString& title, const QString& text,
                            QMessageBox::Icon icon) {
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

QString DialogPrompts::chooseFolder(QWidget* parent, const QString& prompt) {
    return QFileDialog::getExistingDirectory(parent, prompt, QString(), QFileDialog::ShowDirsOnly);
}

bool DialogPrompts::ask(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setTextFormat(Qt::PlainText);
    // With No as the default, pressing Return declines.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

int DialogPrompts::choose(QWidget* parent, const QString& title, const QString& text,
                          const QStringList& choices) {
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Cancel, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Cancel);
    QList<QAbstractButton*> buttons;
    for (const QString& choice : choices)
        buttons << box.addButton(choice, QMessageBox::AcceptRole);
    box.exec();
    // Cancel or Escape leaves clickedButton outside buttons, so indexOf returns -1.
    return int(buttons.indexOf(box.clickedButton()));
}

} // namespace tw
