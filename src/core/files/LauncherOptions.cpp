#include "core/files/LauncherOptions.h"

#include <QDir>
#include <QSettings>

namespace tw {

namespace {
const QString restartIfHungKey = QStringLiteral("Server/RestartIfHung");
} // namespace

LauncherOptions::LauncherOptions(QString path)
    : m_path(std::move(path)) {}

bool LauncherOptions::restartIfHung() const {
    const QSettings settings(m_path, QSettings::IniFormat);
    return settings.value(restartIfHungKey, false).toBool();
}

std::optional<QString> LauncherOptions::setRestartIfHung(bool on) {
    QSettings settings(m_path, QSettings::IniFormat);
    settings.setValue(restartIfHungKey, on);
    settings.sync(); // written through a temporary file: a failure leaves the old file as it was
    if (settings.status() == QSettings::NoError)
        return std::nullopt;
    return QStringLiteral("Cannot save the launcher's options to %1.").arg(QDir::toNativeSeparators(m_path));
}

} // namespace tw
