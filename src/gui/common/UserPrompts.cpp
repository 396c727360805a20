#include "gui/common/UserPrompts.h"

#include <QFileDialog>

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

} // namespace tw
