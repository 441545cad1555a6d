// A probe the robustness tests load into the real program: it records every message box shown,
// so a test can read a box's text, which the window system does not carry, and can answer it;
// it can also record every window shown and press through the program's windows to reach one.
#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QFile>
#include <QGenericPlugin>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

namespace {

// One line per entry, written at once: the program may be killed at any moment after.
void appendLine(const QString& path, const QJsonObject& entry) {
    QFile log(path);
    if (path.isEmpty() || !log.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    log.write(QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n');
}

// KORINTO_PROBE_STEPS: groups separated by "|", one for each window shown in turn (the main
// window first); a group's steps, separated by ";", press the button or trigger the action of
// that name in the window, or with "name=text" fill in a box.
void perform(QWidget* window, const QString& steps) {
    for (const QString& step : steps.split(u';', Qt::SkipEmptyParts)) {
        const QString name = step.section(u'=', 0, 0);
        if (step.contains(u'=')) {
            if (auto* box = window->findChild<QLineEdit*>(name))
                box->setText(step.section(u'=', 1));
        } else if (auto* button = window->findChild<QAbstractButton*>(name)) {
            button->click();
        } else if (auto* action = window->findChild<QAction*>(name)) {
            action->trigger();
        }
    }
}

class BoxProbe : public QObject {
public:
    BoxProbe()
        : boxLog_(qEnvironmentVariable("KORINTO_BOX_LOG"))
        , windowLog_(qEnvironmentVariable("KORINTO_WINDOW_LOG"))
        , steps_(qEnvironmentVariable("KORINTO_PROBE_STEPS").split(u'|')) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show) return false;
        auto* window = qobject_cast<QWidget*>(watched);
        if (!window || !window->isWindow() ||
            !(qobject_cast<QDialog*>(window) || qobject_cast<QMainWindow*>(window)))
            return false;
        auto* box = qobject_cast<QMessageBox*>(window);
        const QString text = box ? box->text() : QString();
        if (box) appendLine(boxLog_, {{"title", box->windowTitle()}, {"text", text}});
        appendLine(windowLog_,
                   {{"name", box ? QStringLiteral("QMessageBox") : window->objectName()},
                    {"title", window->windowTitle()},
                    {"text", text}});
        // On a display without a user (offscreen), the box is answered as OK at once.
        if (box && qEnvironmentVariableIsSet("KORINTO_BOX_ANSWER"))
            QTimer::singleShot(0, box, [box] { box->accept(); });
        if (nextStep_ < steps_.size()) {
            // From the event loop, as a click would come (a modal window runs its own loop), in
            // the window made active first, as the user's click makes it: a box is placed over
            // the active window and becomes its child.
            const QPointer<QWidget> target = window;
            QTimer::singleShot(0, window, [target] {
                if (target) target->activateWindow();
            });
            QTimer::singleShot(100, window, [target, steps = steps_[nextStep_]] {
                if (target) perform(target, steps);
            });
            ++nextStep_;
        }
        return false;
    }

private:
    QString boxLog_;
    QString windowLog_;
    QStringList steps_;
    qsizetype nextStep_ = 0;
};

} // namespace

class BoxProbePlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "box_probe.json")
public:
    QObject* create(const QString&, const QString&) override {
        auto* probe = new BoxProbe;
        QCoreApplication::instance()->installEventFilter(probe);
        return probe;
    }
};

#include "box_probe.moc"
