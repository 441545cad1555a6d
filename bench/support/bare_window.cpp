// The yardstick a user would compare Korinto with: a bare Qt window of the same size, with a menu
// bar, two labels and a text box in the fonts Korinto's main window uses, and nothing connected.
// Arguments: --size WxH (client size in pixels), --at X,Y, --body FILE (UTF-8 text for the box).
#include <QApplication>
#include <QFile>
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
    QSize size(418, 280);
    QPoint at(-1, -1);
    QString body;
    const QStringList args = QCoreApplication::arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        const QString& value = args[i + 1];
        if (args[i] == QLatin1String("--size")) {
            size = QSize(value.section(u'x', 0, 0).toInt(), value.section(u'x', 1, 1).toInt());
        } else if (args[i] == QLatin1String("--at")) {
            at = QPoint(value.section(u',', 0, 0).toInt(), value.section(u',', 1, 1).toInt());
        } else if (args[i] == QLatin1String("--body")) {
            QFile file(value);
            if (file.open(QIODevice::ReadOnly)) body = QString::fromUtf8(file.readAll());
        }
    }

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
