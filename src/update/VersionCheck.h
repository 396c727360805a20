#pragma once

#include <QObject>

namespace tw {

class Form1;

// Compares the installed version with the one published on the web site.
class VersionCheck final : public QObject {
    Q_OBJECT
public:
    explicit VersionCheck(Form1& form);

private:
    Form1& m_form;
};

} // namespace tw
