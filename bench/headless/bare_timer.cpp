// The CPU baseline of the headless supervisor: a bare QCoreApplication whose one 5-s timer does
// nothing. Runs until it is ended.
#include <QCoreApplication>
#include <QTimer>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &app, [] {});
    tick.start(5000);
    return QCoreApplication::exec();
}
