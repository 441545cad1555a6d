// Windows framed by a real window manager: the frame it names before a window is shown, and a
// main window that takes its final size then, so that a long body is laid out once.
#include "app/main_window.h"
#include "counter/body_edit.h"
#include "platform/outer_frame.h"
#include "platform/twips.h"
#include "program.h"
#include "support/test_support.h"

#include <QResizeEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <optional>

namespace {

// Counts the changes of a widget's width once it is on the screen, each of which lays a body box's
// text out again.
class WidthChanges : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            const auto* resize = static_cast<QResizeEvent*>(event);
            if (resize->oldSize().isValid() && resize->oldSize().width() != resize->size().width())
                ++count;
        }
        return QObject::eventFilter(watched, event);
    }
};

std::optional<QSize> waitForFrameNamedAhead(const outerframe::FrameAhead& ahead,
                                            const QWidget& window) {
    std::optional<QSize> named;
    const auto answered = [&] { return (named = ahead.extra(window)).has_value(); };
    return QTest::qWaitFor(answered, 10000) ? named : std::nullopt;
}

} // namespace

TEST(FrameAhead, TheWindowManagerNamesTheFrameTheWindowThenGets) {
    QWidget window;
    window.resize(300, 200);
    const outerframe::FrameAhead ahead;
    const std::optional<QSize> named = waitForFrameNamedAhead(ahead, window);
    ASSERT_TRUE(named) << "the window manager never answered";
    EXPECT_FALSE(named->isEmpty());
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !outerframe::extra(window).isNull(); }, 10000));
    EXPECT_EQ(*named, outerframe::extra(window));
}

struct StoredPlacement {
    const char* name;
    QByteArray settings; // empty: none stored
    int outerWidthTwips;
    int outerHeightTwips;     // 0: whatever the design gives
    QPoint outerTopLeftTwips; // (-1, -1): wherever the window manager puts it
};

void PrintTo(const StoredPlacement& c, std::ostream* out) {
    *out << c.name;
}

class LongBodyTest : public ::testing::TestWithParam<StoredPlacement> {};

TEST_P(LongBodyTest, IsLaidOutAtTheWidthTheBodyBoxKeeps) {
    const StoredPlacement& c = GetParam();
    TempAppDir dir;
    QByteArray body;
    while (body.size() < (4 << 20))
        body += "0123456789 ABCDEFGHIJ abcdefghij 0123456789 ABCDEFGHIJ abcdefghij\r\n";
    dir.write("korinto.dat", body);
    if (!c.settings.isEmpty()) dir.write("korinto.ini", c.settings);

    MainWindow* window = program::makeMainWindow();
    // The window manager answers within a millisecond or so; reading and counting the body
    // takes far longer.
    window->start();
    auto* bodyBox = control<BodyEdit>(window, "bodyBox");
    WidthChanges changes;
    bodyBox->installEventFilter(&changes);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    waitForStartUp(window);
    // Whatever the framing still changes has come by now.
    QTest::qWait(300);

    EXPECT_EQ(changes.count, 0) << "the body box changed its width after it was shown";
    EXPECT_EQ(bodyBox->width(), window->width());
    EXPECT_EQ(outerframe::width(*window), c.outerWidthTwips);
    if (c.outerHeightTwips) {
        EXPECT_EQ(outerframe::height(*window), c.outerHeightTwips);
    }
    if (c.outerTopLeftTwips.x() >= 0) {
        EXPECT_EQ(QPoint(outerframe::left(*window), outerframe::top(*window)), c.outerTopLeftTwips);
    }
}

INSTANTIATE_TEST_SUITE_P(
    FrameAhead, LongBodyTest,
    ::testing::Values(
        // The design's client area is narrower than the least outer width with a thin frame.
        StoredPlacement{"NoSettings", {}, 6390, 0, {-1, -1}},
        StoredPlacement{
            "StoredPlacement",
            "Korinto ver 3.1\r\n\r\n[WindowState]\r\n0\r\n[Top]\r\n1500\r\n[Left]\r\n3000"
            "\r\n[Height]\r\n4800\r\n[Width]\r\n7200\r\n",
            7200,
            4800,
            {3000, 1500}}),
    [](const auto& info) { return std::string(info.param.name); });
