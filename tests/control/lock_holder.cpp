// lock_holder FOLDER PROGRAM: takes the folder lock of the Half-Life folder FOLDER as the program
// PROGRAM, in the runtime folder its environment names. Prints "locked" and holds the lock until its
// standard input ends (exit 0), or prints "refused: " and the reason (exit 1).
#include "core/control/FolderLock.h"

#include <QCoreApplication>
#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        std::fputs("usage: lock_holder FOLDER PROGRAM\n", stderr);
        return 2;
    }
    tw::FolderLock lock(arguments[1], arguments[2]);
    if (!lock.tryLock()) {
        std::printf("refused: %s\n", lock.errorString().toUtf8().constData());
        return 1;
    }
    std::puts("locked");
    std::fflush(stdout);
    for (std::string line; std::getline(std::cin, line);) {
    }
    return 0;
}
