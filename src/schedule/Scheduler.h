#pragma once

#include <QObject>

namespace tw {

class Form1;

// Runs the server only on the chosen weekdays and inside the daily time window.
class Scheduler final : public QObject {
    Q_OBJECT
public:
    explicit Scheduler(Form1& form);

private:
    Form1& m_form;
};

} // namespace tw
