// The yardstick for start-up: a bare Qt window with one text box, left the moment it is shown.
#include <QApplication>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTimer>
#include <unistd.h>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QPlainTextEdit);
    window.show();
    QTimer::singleShot(0, [] { ::_exit(0); });
    return app.exec();
}
