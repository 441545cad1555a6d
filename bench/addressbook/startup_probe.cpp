// Starts Korinto as its main() does, from the folder it was copied to, and leaves once the main
// window is on screen.
#include "app/main_window.h"
#include "program.h"

#include <QTimer>
#include <unistd.h>

int main(int argc, char** argv) {
    return program::run(argc, argv, [](MainWindow&) {
        // The first turn of the event loop paints the shown window.
        QTimer::singleShot(0, [] { ::_exit(0); });
    });
}
