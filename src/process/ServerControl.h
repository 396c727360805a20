#pragma once

#include <QObject>

namespace tw {

class Form1;

// Starts, stops and watches the dedicated server.
class ServerControl final : public QObject {
    Q_OBJECT
public:
    explicit ServerControl(Form1& form);

private:
    Form1& m_form;
};

} // namespace tw
