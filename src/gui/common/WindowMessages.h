#pragma once

#include "core/files/ErrorControl.h"

#include <QMessageBox>
#include <QString>

class QWidget;

namespace tw {

class UserPrompts;

// How a part of the window speaks to the operator: message boxes and the error report box, shown
// over the main window through its prompts. Parts get this instead of the window itself.
class WindowMessages {
public:
    WindowMessages(QWidget& window, UserPrompts& prompts)
        : m_window(window)
        , m_prompts(prompts) {}

    // A plain message box titled "Tarnwick" (or `title`) with an OK button.
    void showMessage(const QString& text, QMessageBox::Icon icon = QMessageBox::NoIcon,
                     const QString& title = QStringLiteral("Tarnwick")) const;
    // The error report box: the failure's number, description and context line.
    void reportError(const Failure& failure) const;
    // A question titled "Tarnwick" with Yes and No (the default); true for Yes.
    bool ask(const QString& text) const;
    // The folder chooser; an empty string when cancelled.
    QString chooseFolder(const QString& prompt) const;

private:
    QWidget& m_window;
    UserPrompts& m_prompts;
};

} // namespace tw
