// Korinto's entry point.
#include "program.h"

int main(int argc, char** argv) {
    return program::run(argc, argv);
}
