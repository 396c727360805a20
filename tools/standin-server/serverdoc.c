/* Stand-in for the crash-restart tool: records how it was started and ends. */
#include "standin_log.h"

int main(int argc, char** argv) {
    return standin_log_start(argc, argv) == 0 ? 0 : 1;
}
