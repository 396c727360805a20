/*
 * Gives the server.cfg field handling its main form, which owns it as its Qt parent.
 */
#include "servercfg/ServerCfgFields.h"

#include "app/Form1.h"

namespace tw {

ServerCfgFields::ServerCfgFields(Form1& form)
    : QObject(&form)
    , m_form(form)
{
}

void ServerCfgFields::FillComboLists() {}

Outcome ServerCfgFields::ReadServerCfg()
{
    return std::nullopt;
}

} // namespace tw
