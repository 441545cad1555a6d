// Every window at a device pixel ratio of 2 and 1: nothing cut off, the same layout at both, every
// control named for screen readers, and forced colours readable under a dark palette.
#include "support/test_support.h"
#include "window_layout.h"

#include "platform/dialog.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <cmath>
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

// A dark palette as desktop themes give it (Fusion's dark variant).
QPalette darkPalette() {
    QPalette p;
    const QColor window(53, 53, 53), base(42, 42, 42), text(230, 230, 230);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Light, QColor(90, 90, 90));
    p.setColor(QPalette::Midlight, QColor(70, 70, 70));
    p.setColor(QPalette::Mid, QColor(40, 40, 40));
    p.setColor(QPalette::Dark, QColor(25, 25, 25));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(QPalette::HighlightedText, Qt::white);
    return p;
}

// The colour most pixels of the picture have: the background a text stands on.
QColor mostCommonColour(const QImage& image) {
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000u];
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    return QColor::fromRgb(best);
}

// The contrast ratio of two colours, from 1:1 to 21:1, by their relative luminance.
double contrast(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double x = luminance(a), y = luminance(b);
    return (qMax(x, y) + 0.05) / (qMin(x, y) + 0.05);
}

class HighDpi : public ::testing::TestWithParam<QString> {
protected:
    TempAppDir dir;
    QWidget* form = nullptr;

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

TEST_P(HighDpi, NothingIsCutOffAtRatioOne) {
    const QJsonValue faults = layoutsAtRatioOne()[GetParam() + "@cutOff"];
    ASSERT_TRUE(faults.isArray()) << "no layout at ratio 1";
    QStringList lines;
    for (const QJsonValue& fault : faults.toArray())
        lines << fault.toString();
    EXPECT_TRUE(lines.isEmpty()) << lines.join(u'\n').toStdString();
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
        if (QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name).trimmed().isEmpty())
            unnamed << QStringLiteral("%1 %2").arg(
                QString::fromLatin1(w->metaObject()->className()), w->objectName());
    }
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(u'\n').toStdString();
}

// Under a dark palette (Fusion), every text whose colour the program forces stands on a
// background that keeps it readable: at least 3:1, the least for large text and controls.
TEST_P(HighDpi, ForcedTextColoursStayReadableUnderADarkPalette) {
    const QPalette before = QApplication::palette();
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QApplication::setPalette(darkPalette());
    // Opened afresh, as a program started under that palette opens it.
    unloadAllWindows();
    TempAppDir fresh;
    form = hidpi::open(GetParam());
    ASSERT_NE(form, nullptr);
    const QImage shot = form->grab().toImage();
    const qreal ratio = shot.devicePixelRatio();
    QStringList unreadable;
    for (QWidget* w : form->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(form) || w->window() != form) continue;
        const bool box = qobject_cast<QAbstractScrollArea*>(w) || qobject_cast<QLineEdit*>(w);
        if (!box && !qobject_cast<QLabel*>(w)) continue;
        const QPalette::ColorRole role = box ? QPalette::Text : w->foregroundRole();
        const QColor text = w->palette().color(QPalette::Active, role);
        if (text == darkPalette().color(QPalette::Active, role)) continue; // not forced
        QWidget* area = box && qobject_cast<QAbstractScrollArea*>(w)
                            ? static_cast<QAbstractScrollArea*>(w)->viewport()
                            : w;
        const QRect inWindow(area->mapTo(form, area->contentsRect().topLeft()),
                             area->contentsRect().size());
        const QImage part = shot.copy(QRect(inWindow.topLeft() * ratio, inWindow.size() * ratio));
        const QColor background = mostCommonColour(part);
        const double ratioFound = contrast(text, background);
        if (ratioFound < 3.0)
            unreadable << QStringLiteral("%1 \"%2\": %3 on %4, %5:1")
                              .arg(QString::fromLatin1(w->metaObject()->className()),
                                   w->property("text").toString(), text.name(), background.name())
                              .arg(ratioFound, 0, 'f', 1);
    }
    QApplication::setPalette(before);
    EXPECT_TRUE(unreadable.isEmpty()) << unreadable.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Windows, HighDpi, ::testing::ValuesIn(hidpi::windowNames.toVector()),
                         [](const auto& info) { return info.param.toStdString(); });

} // namespace
