#pragma once

#include <QString>
#include <optional>

namespace tw {

// The launcher's own options beyond the two folders of hlds.cfg, in an ini file beside it.
inline constexpr const char* launcherOptionsFileName = "tarnwick.ini";

class LauncherOptions {
public:
    explicit LauncherOptions(QString path);

    // "Restart If Hung"; off when the file or the key is missing.
    bool restartIfHung() const;
    // Saves at once; the reason when the file could not be written.
    std::optional<QString> setRestartIfHung(bool on);

private:
    QString m_path;
};

} // namespace tw
