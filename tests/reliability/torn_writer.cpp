// torn_writer FOLDER: saves the torn-write files into FOLDER with the launcher's writers, the two
// generations in turn, until it is killed. Prints "saving" once it has begun.
#include "TornWriteContents.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: torn_writer FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    std::puts("saving");
    std::fflush(stdout);
    for (int round = 1;; ++round) {
        if (const tw::Outcome failure = tw::test::saveGeneration(folder, round % 2)) {
            std::fprintf(stderr, "torn_writer: %s\n", qPrintable(failure->description() + failure->detail));
            return 1;
        }
    }
}
