// Every window at a device pixel ratio of 2: nothing cut off, the same layout as at ratio 1, and
// every control named for screen readers.
#include "support/test_support.h"
#include "window_layout.h"

#include "platform/form.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Test names and failure messages show a window's name as text.
void PrintTo(const QString& s, std::ostream* out) {
    *out << s.toStdString();
}

namespace {

// Every window's layout at ratio 1, from this same program run once more at that ratio.
const QJsonObject& layoutsAtRatioOne() {
    static const QJsonObject layouts = [] {
        QTemporaryDir dir;
        const QString file = dir.filePath("layouts.json");
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_SCALE_FACTOR", "1");
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {"--layout-of=" + file});
        if (!child.waitForFinished(60000) || child.exitCode() != 0) {
            ADD_FAILURE() << "the run at ratio 1 failed: "
                          << child.readAllStandardError().toStdString();
            return QJsonObject();
        }
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly)) return QJsonObject();
        return QJsonDocument::fromJson(in.readAll()).object();
    }();
    return layouts;
}

// A resizable window takes each dimension either from its design client size or from a minimum
// outer size; the window system's frame is drawn in device pixels, so it is thinner at ratio 2,
// and only one of the two can stay the same. Client and outer sizes come as [w, h, W, H].
bool keepsEachDimension(const QJsonArray& one, const QJsonArray& two) {
    for (int d = 0; d < 2; ++d)
        if (one[d] != two[d] && one[d + 2] != two[d + 2]) return false;
    return true;
}

class HighDpi : public ::testing::TestWithParam<QString> {
protected:
    TempAppDir dir;
    Form* form = nullptr;

    void SetUp() override {
        form = hidpi::open(GetParam());
        if (!form) GTEST_SKIP() << GetParam().toStdString() << " is not part of the program yet";
        ASSERT_EQ(form->devicePixelRatio(), 2.0) << "the test runs with QT_SCALE_FACTOR=2";
    }
};

TEST_P(HighDpi, NothingIsCutOff) {
    const QStringList faults = hidpi::cutOff(*form);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

TEST_P(HighDpi, KeepsTheLayoutOfRatioOne) {
    const QJsonObject one = layoutsAtRatioOne()[GetParam()].toObject();
    ASSERT_FALSE(one.isEmpty()) << "no layout at ratio 1";
    const QJsonObject two = hidpi::layoutOf(*form);
    QStringList differences;
    for (const QString& path : one.keys() + two.keys()) {
        const QJsonValue a = one[path], b = two[path];
        if (path.isEmpty() && a.toArray().size() == 4 && b.toArray().size() == 4 &&
            keepsEachDimension(a.toArray(), b.toArray()))
            continue;
        if (a != b)
            differences << QStringLiteral("%1: %2 at ratio 1, %3 at ratio 2")
                               .arg(path.isEmpty() ? QStringLiteral("client area") : path,
                                    QString::fromUtf8(
                                        QJsonDocument(a.toArray()).toJson(QJsonDocument::Compact)),
                                    QString::fromUtf8(
                                        QJsonDocument(b.toArray()).toJson(QJsonDocument::Compact)));
    }
    differences.removeDuplicates();
    EXPECT_TRUE(differences.isEmpty()) << differences.join(u'\n').toStdString();
}

// Screen readers find every control by its name; the window is the one place that knows them all.
TEST_P(HighDpi, EveryControlHasAnAccessibleName) {
    QStringList unnamed;
    for (QWidget* w : form->findChildren<QWidget*>()) {
        const bool control = w->focusPolicy() != Qt::NoFocus || qobject_cast<QLabel*>(w) ||
                             qobject_cast<QGroupBox*>(w);
        // Parts a control is made of (a list's viewport and scroll bars, a menu) speak for it.
        if (!control || qobject_cast<QScrollBar*>(w) || qobject_cast<QMenu*>(w) ||
            qobject_cast<QAbstractScrollArea*>(w->parentWidget()) ||
            qobject_cast<QHeaderView*>(w) || !w->isVisibleTo(form))
            continue;
        if (w->accessibleName().trimmed().isEmpty())
            unnamed << QStringLiteral("%1 %2").arg(
                QString::fromLatin1(w->metaObject()->className()), w->objectName());
    }
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Windows, HighDpi, ::testing::ValuesIn(hidpi::windowNames.toVector()),
                         [](const auto& info) { return info.param.toStdString(); });

} // namespace
