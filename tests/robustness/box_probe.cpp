// A probe the failed-save tests load into the real program: it records every message box shown,
// so a test can read a box's text, which the window system does not carry, and can answer it.
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QGenericPlugin>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QTimer>

namespace {

class BoxProbe : public QObject {
public:
    explicit BoxProbe(QString logPath)
        : logPath_(std::move(logPath)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            if (auto* box = qobject_cast<QMessageBox*>(watched)) {
                record(*box);
                // On a display without a user (offscreen), the box is answered as OK at once.
                if (qEnvironmentVariableIsSet("KORINTO_BOX_ANSWER"))
                    QTimer::singleShot(0, box, [box] { box->accept(); });
            }
        return false;
    }

private:
    void record(const QMessageBox& box) {
        // One line per box, written at once: the program may be killed at any moment after.
        QFile log(logPath_);
        if (!log.open(QIODevice::WriteOnly | QIODevice::Append)) return;
        const QJsonObject entry{{"title", box.windowTitle()}, {"text", box.text()}};
        log.write(QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n');
    }
    QString logPath_;
};

} // namespace

class BoxProbePlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "box_probe.json")
public:
    QObject* create(const QString&, const QString&) override {
        auto* probe = new BoxProbe(qEnvironmentVariable("KORINTO_BOX_LOG"));
        QCoreApplication::instance()->installEventFilter(probe);
        return probe;
    }
};

#include "box_probe.moc"
