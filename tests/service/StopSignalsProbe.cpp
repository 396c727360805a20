// A program without a window that reports what StopSignals tells it, one line each on standard
// output ("ready", "reload", "terminate SIGTERM" ...), and takes commands from its standard input,
// one a line:
//   second   makes a second StopSignals beside the first: "second watches" or "second refused"
//   release  destroys its StopSignals: "released"
//   watch    makes a new one: "ready" or "refused"
//   done     ends the stop it was asked for: exits 0 (1 when it was not asked to end)
// Asked to end, it is stopping until "done", as a supervisor is while its server ends; it reports
// every further request meanwhile.
#include "core/service/StopSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

void say(const QString& line) {
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

class Probe : public QObject {
public:
    Probe() {
        watch();
        connect(&m_input, &QSocketNotifier::activated, this, &Probe::readCommands);
    }

private:
    void watch() {
        m_signals = std::make_unique<tw::StopSignals>();
        if (!m_signals->isWatching()) {
            m_signals.reset();
            say(QStringLiteral("refused"));
            return;
        }
        connect(m_signals.get(), &tw::StopSignals::reloadRequested, this,
                [] { say(QStringLiteral("reload")); });
        connect(m_signals.get(), &tw::StopSignals::terminateRequested, this, [this](int signal) {
            m_stopping = true;
            say(QStringLiteral("terminate ") + tw::StopSignals::signalName(signal));
        });
        say(QStringLiteral("ready"));
    }

    void readCommands() {
        char buffer[256];
        const ssize_t count = read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0) {
            m_input.setEnabled(false);
            QCoreApplication::exit(1); // the test went away
            return;
        }
        m_pending.append(buffer, count);
        for (qsizetype end = m_pending.indexOf('\n'); end >= 0; end = m_pending.indexOf('\n')) {
            run(QString::fromUtf8(m_pending.left(end)));
            m_pending.remove(0, end + 1);
        }
    }

    void run(const QString& command) {
        if (command == QLatin1String("second")) {
            const tw::StopSignals second;
            say(second.isWatching() ? QStringLiteral("second watches") : QStringLiteral("second refused"));
        } else if (command == QLatin1String("release")) {
            m_signals.reset();
            say(QStringLiteral("released"));
        } else if (command == QLatin1String("watch")) {
            watch();
        } else if (command == QLatin1String("done")) {
            QCoreApplication::exit(m_stopping ? 0 : 1);
        } else {
            say(QStringLiteral("unknown command ") + command);
        }
    }

    std::unique_ptr<tw::StopSignals> m_signals;
    QSocketNotifier m_input{STDIN_FILENO, QSocketNotifier::Read};
    QByteArray m_pending;
    bool m_stopping = false;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Probe probe;
    return QCoreApplication::exec();
}
