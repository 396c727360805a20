/*
 * Builds the message-of-the-day editor as a child of Form1, which deletes it.
 */
#include "editors/MotdEditor.h"

#include "app/Form1.h"

namespace tw {

MotdEditor::MotdEditor(Form1& form)
    : QObject(&form)
    , m_form(form)
{
}

Outcome MotdEditor::cmdMotdReset_Click()
{
    return std::nullopt;
}

} // namespace tw
