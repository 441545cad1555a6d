// The richer peer: a bare Qt window of the same size as Korinto's, with a menu
// bar, two labels and a text box in the fonts Korinto's main window uses, and nothing connected.
// Arguments: bare_arguments.h.
#include "bare_arguments.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString family = QStringLiteral("IPAPGothic");
    QApplication::setFont(QFont(family, 9));
    const auto [size, at, body] = benchpeer::bareArguments();

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* menuBar = new QMenuBar(&window);
    menuBar->addMenu(QStringLiteral("メニュー"));
    menuBar->addMenu(QStringLiteral("ヘルプ"));
    layout->setMenuBar(menuBar);
    auto* caption = new QLabel(QStringLiteral("送信先："));
    layout->addWidget(caption);
    auto* counter = new QLabel(QStringLiteral("0"));
    counter->setFont(QFont(family, 12, QFont::Bold));
    layout->addWidget(counter);
    auto* edit = new QPlainTextEdit;
    edit->setFont(QFont(family, 12));
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit->setPlainText(body);
    // The editor is as large as Korinto's body box: the rest of the window is above it.
    edit->setFixedHeight(qMax(20, size.height() - menuBar->sizeHint().height() - 112));
    layout->addStretch();
    layout->addWidget(edit);
    window.resize(size);
    if (at.x() >= 0) window.move(at);
    window.show();
    edit->setFocus();
    return app.exec();
}
