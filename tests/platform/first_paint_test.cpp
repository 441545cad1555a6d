// Work held until a window's first frame is on the screen, and the drawing ahead that precedes it.
#include "platform/first_paint.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// Counts a widget's paints, and those of them made while its window was on the screen.
class PaintCount : public QObject {
public:
    int all = 0;
    int onScreen = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++all;
            const QWindow* handle = static_cast<QWidget*>(watched)->windowHandle();
            if (handle && handle->isExposed()) ++onScreen;
        }
        return false;
    }
};

TEST(FirstPaint, TheDrawingAheadIsNotTheFirstFrameAndAWindowOnTheScreenIsNotDrawnAgain) {
    QWidget window;
    window.resize(160, 60);
    new QLabel(QStringLiteral("現在のバイト数"), &window);
    PaintCount paints;
    window.installEventFilter(&paints);
    bool ranOnScreen = false;
    int paintsOnScreenWhenRun = -1;
    firstpaint::afterFirstPaint(&window, &window, [&] {
        ranOnScreen = window.windowHandle()->isExposed();
        paintsOnScreenWhenRun = paints.onScreen;
    });

    window.show();
    if (window.windowHandle()->isExposed()) GTEST_SKIP() << "this platform shows windows at once";
    firstpaint::drawAhead(&window);
    EXPECT_EQ(paints.all, 1);
    EXPECT_EQ(paints.onScreen, 0);

    QElapsedTimer waited;
    waited.start();
    while (paintsOnScreenWhenRun < 0 && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(ranOnScreen);
    EXPECT_EQ(paintsOnScreenWhenRun, 1);

    const int before = paints.all;
    firstpaint::drawAhead(&window);
    EXPECT_EQ(paints.all, before);
}

} // namespace
