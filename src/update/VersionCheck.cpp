/*
 * Creates the version check, owned by the main form as its Qt parent.
 */
#include "update/VersionCheck.h"

#include "app/Form1.h"

namespace tw {

VersionCheck::VersionCheck(Form1& form)
    : QObject(&form)
    , m_form(form)
{
}

} // namespace tw
