// Starts Korinto exactly as its main() does and leaves the moment the main window is on screen.
#include "app/main_window.h"
#include "program.h"

#include <QCoreApplication>
#include <QTimer>
#include <unistd.h>

int main(int argc, char** argv) {
    return program::run(argc, argv, [](MainWindow&) {
        // The first turn of the event loop paints the shown window.
        QTimer::singleShot(0, [] { ::_exit(0); });
    });
}
