#pragma once

#include <QString>
#include <QStringList>

namespace tw {

// What an install of the Counter-Strike server in `folder` still lacks, by its names in the folder
// ("hlds_linux or hlds.exe", "cstrike/liblist.gam"); empty when it is complete.
QStringList missingServerFiles(const QString& folder);

// True when `folder` does not exist or holds nothing: a folder to install into.
bool isEmptyFolder(const QString& folder);

} // namespace tw
