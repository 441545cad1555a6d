// A probe the quit-during-send test loads into the real program: once the main window shows, it
// types the recipient and presses the send button, as a user would, and notes when it did.
#include <QApplication>
#include <QFile>
#include <QGenericPlugin>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

class SendProbe : public QObject {
public:
    SendProbe() {
        timer_.setInterval(100);
        connect(&timer_, &QTimer::timeout, this, &SendProbe::pressSendWhenShown);
        timer_.start();
    }

private:
    void pressSendWhenShown() {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!top->isVisible()) continue;
            QLineEdit* recipient = nullptr;
            for (auto* box : top->findChildren<QLineEdit*>())
                if (box->accessibleName() == QStringLiteral("送信先")) recipient = box;
            QPushButton* send = nullptr;
            for (auto* button : top->findChildren<QPushButton*>())
                if (button->text() == QStringLiteral("送信")) send = button;
            if (!recipient || !send) continue;
            timer_.stop();
            recipient->setText(QStringLiteral("you@example.net"));
            QFile note(qEnvironmentVariable("KORINTO_SEND_NOTE"));
            if (note.open(QIODevice::WriteOnly)) note.write("pressed\n");
            note.close();
            send->click();
            return;
        }
    }
    QTimer timer_;
};

} // namespace

class SendProbePlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "send_probe.json")
public:
    QObject* create(const QString&, const QString&) override { return new SendProbe; }
};

#include "send_probe.moc"
