#pragma once

#include <QObject>

class QTimer;

namespace tw {

class Form1;

// Runs the server only on the chosen weekdays and inside the daily time window.
class Scheduler final : public QObject {
    Q_OBJECT
public:
    explicit Scheduler(Form1& form);

    // The schedule tick.
    QTimer& Timer2();

private:
    Form1& m_form;
    QTimer* m_timer2 = nullptr;
};

} // namespace tw
