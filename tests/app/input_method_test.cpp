// Input-method text in the main window: the stray second commit of a focus change under ibus-mozc
// lands nowhere, a real commit always lands, and a composition pending at the close is saved.
#include "app/app_state.h"
#include "app/main_window.h"
#include "counter/body_edit.h"
#include "platform/codepage.h"
#include "platform/input_guard.h"
#include "support/test_support.h"

#include <QFile>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// One step of an input method's talk with the window, as Qt's ibus plugin delivers it.
struct Step {
    enum Kind { Event, FocusChange, Key, Wait } kind = Event;
    QString box; // "body" or "subject"
    QString preedit;
    QString commit;
    int replacementStart = 0;
    int replacementLength = 0;
    int waitMs = 0;
};

Step preedit(const QString& box, const QString& text) {
    return {Step::Event, box, text, {}};
}
Step commit(const QString& box, const QString& text) {
    return {Step::Event, box, {}, text};
}
Step empty(const QString& box) {
    return {Step::Event, box, {}, {}};
}
// The focus moves to the box: Qt's ibus plugin first commits the old box's preedit into it, then
// the focus moves, in one go (the commit is the step before).
Step focusTo(const QString& box) {
    return {Step::FocusChange, box, {}, {}};
}
Step key(const QString& box) {
    return {Step::Key, box, {}, {}};
}
// A commit that replaces text around the cursor, as a reconversion does.
Step replacingCommit(const QString& box, const QString& text, int start, int length) {
    return {Step::Event, box, {}, text, start, length};
}
// The event loop runs on for a while with nothing from the input method.
Step pause(int ms) {
    return {Step::Wait, {}, {}, {}, 0, 0, ms};
}

// The steps of a log recorded from a real session: ibus-daemon with ibus-mozc 2.28 and Qt 6.4's
// ibus plugin, a body and a subject box, the focus moved while text was being composed.
QList<Step> recordedSteps() {
    QFile log(QStringLiteral(KORINTO_SOURCE_DIR "/tests/app/ibus_mozc_focus_change.log"));
    if (!log.open(QIODevice::ReadOnly)) return {};
    static const QRegularExpression event(
        QStringLiteral("^\\s*\\d+ IM (\\w+) preedit='([^']*)' commit='([^']*)'"));
    static const QRegularExpression focus(QStringLiteral("^\\s*\\d+ --- setFocus.* on (\\w+)"));
    QList<Step> steps;
    std::optional<QString> focusDue;
    for (const QString& line : QString::fromUtf8(log.readAll()).split(u'\n')) {
        if (const auto m = focus.match(line); m.hasMatch()) {
            focusDue = m.captured(1);
        } else if (const auto m = event.match(line); m.hasMatch()) {
            steps.append({Step::Event, m.captured(1), m.captured(2), m.captured(3)});
            // The plugin's own commit into the old box comes first, then the focus moves.
            if (focusDue) steps.append(focusTo(*focusDue));
            focusDue.reset();
        }
    }
    return steps;
}

class InputMethodTest : public ::testing::Test {
protected:
    TempAppDir dir;
    BeepCounter beeps;
    MainWindow* main = nullptr;

    void SetUp() override {
        main = showMainWindow();
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main));
        control<BodyEdit>(main, "bodyBox")->setFocus();
        QCoreApplication::processEvents();
    }
    void TearDown() override { unloadAllWindows(); }

    QWidget* box(const QString& name) const {
        return name == u"body" ? static_cast<QWidget*>(control<BodyEdit>(main, "bodyBox"))
                               : control<QLineEdit>(main, "subjectBox");
    }

    void play(const QList<Step>& steps) {
        for (const Step& s : steps) {
            if (s.kind == Step::FocusChange) {
                box(s.box)->setFocus(Qt::MouseFocusReason);
                ASSERT_TRUE(box(s.box)->hasFocus()) << s.box.toStdString();
            } else if (s.kind == Step::Key) {
                QTest::keyClick(box(s.box), Qt::Key_End);
            } else if (s.kind == Step::Wait) {
                QTest::qWait(s.waitMs);
            } else {
                QList<QInputMethodEvent::Attribute> attributes;
                if (!s.preedit.isEmpty())
                    attributes << QInputMethodEvent::Attribute(QInputMethodEvent::Cursor,
                                                               int(s.preedit.size()), 1);
                QInputMethodEvent e(s.preedit, attributes);
                e.setCommitString(s.commit, s.replacementStart, s.replacementLength);
                QCoreApplication::sendEvent(box(s.box), &e);
            }
            // Each of the input method's messages comes on its own turn of the event loop, except
            // the commit that the plugin makes in the middle of a focus change.
            if (s.kind != Step::Event || s.commit.isEmpty() || !s.preedit.isEmpty())
                QCoreApplication::processEvents();
            else if (&s == &steps.last() || (&s + 1)->kind != Step::FocusChange)
                QCoreApplication::processEvents();
        }
    }
};

TEST_F(InputMethodTest, TheRecordedIbusMozcSessionPutsEachTextOnlyInItsOwnBox) {
    const QList<Step> steps = recordedSteps();
    ASSERT_GT(steps.size(), 20) << "the recorded log was not read";
    play(steps);
    // Typed: あいう in the body, か in the subject, 気 in the body; each was committed twice.
    EXPECT_EQ(control<BodyEdit>(main, "bodyBox")->text(), QStringLiteral("あいう気"));
    EXPECT_EQ(control<QLineEdit>(main, "subjectBox")->text(), QStringLiteral("か"));
}

TEST_F(InputMethodTest, ARealCommitIsNeverTakenForTheStrayOne) {
    const struct {
        const char* name;
        QList<Step> afterFocusChange;
        QString subject;
    } cases[] = {
        // fcitx5 sends no second commit: the same word typed at once in the new box lands.
        {"same_text_composed_again",
         {preedit("subject", "あ"), preedit("subject", "あいう"), commit("subject", "あいう")},
         QStringLiteral("あいう")},
        // A key typed in the new box first: what follows is the user's own.
        {"commit_after_a_key", {key("subject"), commit("subject", "あいう")}, "あいう"},
        {"another_text", {empty("subject"), commit("subject", "かき")}, "かき"},
        {"the_stray_commit", {empty("subject"), commit("subject", "あいう")}, ""},
        // ibus delivers it anywhere from a few to a few hundred milliseconds after the change.
        {"the_stray_commit_late_in_its_window",
         {empty("subject"), pause(inputguard::strayCommitWindowMs * 3 / 5),
          commit("subject", "あいう")},
         ""},
        {"the_same_text_after_the_window",
         {empty("subject"), pause(inputguard::strayCommitWindowMs + 200),
          commit("subject", "あいう")},
         "あいう"},
        {"the_same_text_replacing_a_character",
         {empty("subject"), replacingCommit("subject", "あいう", 0, 1)},
         "あいう"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        control<BodyEdit>(main, "bodyBox")->setText(QString());
        control<QLineEdit>(main, "subjectBox")->clear();
        control<BodyEdit>(main, "bodyBox")->setFocus();
        QCoreApplication::processEvents();
        QList<Step> steps = {preedit("body", "あいう"), commit("body", "あいう"),
                             focusTo("subject")};
        steps += c.afterFocusChange;
        play(steps);
        EXPECT_EQ(control<BodyEdit>(main, "bodyBox")->text(), QStringLiteral("あいう"));
        EXPECT_EQ(control<QLineEdit>(main, "subjectBox")->text(), c.subject);
    }
}

TEST_F(InputMethodTest, TextTheBodyRefusedAtTheLimitDoesNotLandInTheSubject) {
    appState().carrier = Carrier::custom();
    appState().maxCharacters = 2; // 4 bytes
    main->applyCaption();
    play({preedit("body", "あいう"), commit("body", "あいう"), focusTo("subject"), empty("subject"),
          commit("subject", "あいう")});
    EXPECT_EQ(control<BodyEdit>(main, "bodyBox")->text(), QStringLiteral("あい"));
    EXPECT_EQ(control<QLineEdit>(main, "subjectBox")->text(), QString());
    EXPECT_EQ(beeps.count, 1);
}

TEST_F(InputMethodTest, ACompositionPendingAtTheCloseIsSavedWithinTheLimit) {
    const struct {
        const char* name;
        std::int16_t maxCharacters; // 0: no limit
        QString saved;
    } cases[] = {
        {"no_limit", 0, QStringLiteral("本文かなかな")},
        {"at_the_limit", 3, QStringLiteral("本文か")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!main) SetUp();
        appState().carrier = c.maxCharacters ? Carrier::custom() : Carrier::noLimit();
        appState().maxCharacters = c.maxCharacters ? c.maxCharacters : 250;
        main->applyCaption();
        control<BodyEdit>(main, "bodyBox")->setText(QStringLiteral("本文"));
        control<BodyEdit>(main, "bodyBox")->moveCursor(QTextCursor::End);
        play({preedit("body", "かな"), preedit("body", "かなかな")});
        main->close();
        main = nullptr;
        EXPECT_EQ(dir.read("korinto.dat"), cp932::encode(c.saved + "\r\n"));
    }
}

} // namespace
