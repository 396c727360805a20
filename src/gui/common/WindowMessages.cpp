/*
 * Forwards each request to the UserPrompts with the main window as parent, titling error reports
 * and questions "Tarnwick".
 */
#include "gui/common/WindowMessages.h"

#include "gui/common/UserPrompts.h"

namespace tw {

void WindowMessages::showMessage(const QString& text, QMessageBox::Icon icon, const QString& title) const {
    m_prompts.message(&m_window, title, text, icon);
}

void WindowMessages::reportError(const Failure& failure) const {
    // reportText builds the report's text; the box has no icon whatever the failure.
    m_prompts.message(&m_window, QStringLiteral("Tarnwick"), ErrorControl::reportText(failure),
                      QMessageBox::NoIcon);
}

bool WindowMessages::ask(const QString& text) const {
    return m_prompts.ask(&m_window, QStringLiteral("Tarnwick"), text);
}

QString WindowMessages::chooseFolder(const QString& prompt) const {
    return m_prompts.chooseFolder(&m_window, prompt);
}

} // namespace tw
