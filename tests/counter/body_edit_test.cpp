// The body box in a real main window: the counter follows every change, and the keystroke limit
// test refuses what would carry the body past the byte limit, on every path text comes in by.
#include "counter/body_edit.h"

#include "app/app_state.h"
#include "app/main_window.h"
#include "platform/figure_box.h"
#include "platform/spoken_notice.h"
#include "support/test_support.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <functional>
#include <gtest/gtest.h>

namespace {

// One input: typed text, a key with modifiers, or an input-method composition and commit.
struct Step {
    // The kind has no default, so it comes first in every Step; the fields after it matter only to
    // the kinds that read them in run().
    enum Kind { Type, Key, Compose } kind;
    QString text;
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    // Counted from the cursor, as Qt's commit events count it: -1 with a length of 1 replaces the
    // character just before the cursor.
    int replacementStart = 0;
    int replacementLength = 0;
};

Step typed(const QString& text) {
    return {Step::Type, text};
}
// The text goes into the key event exactly as given and is empty by default, so a case decides
// whether Return carries "\r" or Ctrl+A carries "a".
Step key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
    return {Step::Key, text, k, mods};
}
Step composed(const QString& text, int replacementStart = 0, int replacementLength = 0) {
    return {Step::Compose,    text, Qt::Key_unknown, Qt::NoModifier, replacementStart,
            replacementLength};
}

// An input method composing text as ibus-mozc does: a growing preedit, a commit with an empty
// preedit, then an empty event.
void compose(QWidget* w, const QString& text, int replacementStart, int replacementLength) {
    // For あいう the preedits are あ, あい, あいう. The step is one UTF-16 unit, so an emoji passes through
    // a preedit that holds half a surrogate pair; only the commit has to carry whole characters.
    for (qsizetype n = 1; n <= text.size(); ++n) {
        const QString preedit = text.left(n);
        QList<QInputMethodEvent::Attribute> attributes;
        QTextCharFormat underline;
        underline.setFontUnderline(true);
        // The underline spans the whole preedit and the cursor sits at its end; the final 1 is the
        // cursor's length, where 0 would hide it.
        attributes << QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat, 0,
                                                   int(preedit.size()), underline)
                   << QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, int(preedit.size()),
                                                   1);
        QInputMethodEvent event(preedit, attributes);
        QCoreApplication::sendEvent(w, &event);
    }
    QInputMethodEvent commit(QString(), {});
    // The replacement range is removed as part of the commit itself, so the limit test has to
    // subtract its bytes before judging the new text.
    commit.setCommitString(text, replacementStart, replacementLength);
    QCoreApplication::sendEvent(w, &commit);
    // This event carries neither preedit nor commit, so it must change nothing and not beep; the
    // beep totals in the cases would show it if it did.
    QInputMethodEvent done(QString(), {});
    QCoreApplication::sendEvent(w, &done);
}

// Each test gets a new fixture object and calls showMainWindow() again. The helpers look the body
// box up by name on each call, so SetUp() must have set the form before any of them runs.
class BodyEditTest : public ::testing::Test {
protected:
    TempAppDir dir;
    BeepCounter beeps;
    MainWindow* form = nullptr;

    void SetUp() override {
        form = showMainWindow();
        control<BodyEdit>(form, "bodyBox")->setFocus();
    }

    // The limit is given in full-width characters and applies as twice as many bytes: 250 gives
    // 500. With the carrier "NoLimit" the number has no effect.
    void limit(const QString& carrier, std::int16_t maxCharacters, bool countLineBreaks = false) {
        // This is the application's shared state, so the values stay in force until the next call.
        // They must be written before applyCaption(), which passes them on to the body box.
        AppState& s = appState();
        s.carrier = Carrier::fromText(carrier);
        s.maxCharacters = maxCharacters;
        s.countLineBreaks = countLineBreaks;
        form->applyCaption(); // as the environment dialog does after OK
    }

    // The body, with the cursor at its end or the given range selected.
    void setBody(const QString& crlfText, int selectFrom = -1, int selectTo = -1) {
        control<BodyEdit>(form, "bodyBox")->setText(crlfText);
        QTextCursor cursor = control<BodyEdit>(form, "bodyBox")->textCursor();
        // Positions are document positions, where a line break is one position though the text
        // passed in spells it CR LF. After 248 letters the break is therefore the range 248 to
        // 249.
        if (selectFrom >= 0) {
            cursor.setPosition(selectFrom);
            // Keeping the anchor at selectFrom is what makes a selection; without it the cursor
            // would merely move to selectTo.
            cursor.setPosition(selectTo, QTextCursor::KeepAnchor);
        } else {
            cursor.movePosition(QTextCursor::End);
        }
        // textCursor() hands out a copy, so the moves above have no effect on the box until the
        // cursor is set back.
        control<BodyEdit>(form, "bodyBox")->setTextCursor(cursor);
    }

    void run(const Step& step) {
        BodyEdit* body = control<BodyEdit>(form, "bodyBox");
        switch (step.kind) {
        case Step::Type:
            typeText(body, step.text);
            break;
        case Step::Key:
            // A click is a press and a release, yet it must be judged once: the cases expect one
            // beep for each refused key.
            QTest::sendKeyEvent(QTest::Click, body, step.key, step.text, step.modifiers);
            break;
        case Step::Compose:
            compose(body, step.text, step.replacementStart, step.replacementLength);
            break;
        }
    }

    QString preeditLeft() const {
        // Text being composed lives in the layout of the cursor's paragraph and not in the
        // document, so comparing text() alone would miss a preedit left hanging.
        return control<BodyEdit>(form, "bodyBox")->textCursor().block().layout()->preeditAreaText();
    }
};

// One byte short of the 500-byte limit that 250 characters give: a half-width letter still fits,
// while a full-width one would make 501.
const QString a499 = QString(499, u'a');
const QString a500 = QString(500, u'a');

TEST_F(BodyEditTest, LimitTestOnEveryInputPath) {
    // One row sets a limit and a starting body, plays the steps in order and states what must be
    // left. Rows do not depend on each other, because the limit, body, selection and beep count
    // are set anew for each.
    struct Case {
        const char* name;
        QString carrier;
        // The largest value used, 16383, gives 32766 bytes. A body of 40000 is over that, but cut
        // to a signed 16-bit number it would read as -25536 and let more text in.
        std::int16_t maxCharacters;
        // This changes the count but not what Enter is tested as. At 499 Enter is tested as one
        // byte and accepted, and with breaks counted the counter then shows 501; at 500 it is
        // refused even when breaks count nothing.
        bool countLineBreaks;
        QString body;
        // Both are -1 for a cursor at the end. A selection gives back its bytes before the test:
        // replacing a selected あ in a 500-byte body leaves 498, so い fits.
        int selectFrom, selectTo;
        QList<Step> steps;
        // Written with CR LF line breaks, the form in which text() returns the body.
        QString expected;
        // The figure the counter shows, which may lie above the limit, since a body can be set
        // past it and a counted Enter adds two.
        qsizetype count;
        // One beep for each refused step, however many characters a commit loses: あいう at 497 takes
        // あ to reach 499, drops い and う, and beeps once.
        int beeps;
    };
    // Bytes go by user-perceived character: two for a full-width one or an emoji however many code
    // points it has, one for a half-width one. At 496 a face and a family emoji reach 500 and the
    // flag is refused whole. A combining mark on the last letter of 499 turns one byte into two,
    // so the first mark gives 500 and a second adds nothing.
    const QList<Case> cases = {
        {"a one-byte character brings 499 exactly to the limit",
         "i-mode",
         250,
         false,
         a499,
         -1,
         -1,
         {typed("b")},
         a499 + "b",
         500,
         0},
        {"a double-byte character at 499 is refused",
         "i-mode",
         250,
         false,
         a499,
         -1,
         -1,
         {typed("あ")},
         a499,
         499,
         1},
        {"at the limit every character is refused",
         "i-mode",
         250,
         false,
         a500,
         -1,
         -1,
         {typed("b"), typed("ｱ"), key(Qt::Key_Return)},
         a500,
         500,
         3},
        {"at the limit backspace, Delete and arrows pass silently",
         "i-mode",
         250,
         false,
         a500 + "xy",
         -1,
         -1,
         {key(Qt::Key_Backspace), key(Qt::Key_Left), key(Qt::Key_Delete), key(Qt::Key_Home)},
         a500,
         500,
         0},
        {"select-all and copy insert nothing and are not tested",
         "i-mode",
         250,
         false,
         a500,
         -1,
         -1,
         {key(Qt::Key_A, Qt::ControlModifier, "a"), key(Qt::Key_C, Qt::ControlModifier, "c")},
         a500,
         500,
         0},
        {"a custom limit of 0 refuses even in an empty body",
         "Option",
         0,
         false,
         "",
         -1,
         -1,
         {typed("a"), key(Qt::Key_Return), composed("あ")},
         "",
         0,
         3},
        {"no limit never refuses",
         "NoLimit",
         250,
         true,
         a500 + "\r\n" + a500,
         -1,
         -1,
         {typed("あ"), key(Qt::Key_Return), composed("い")},
         a500 + "\r\n" + a500 + "あ\r\nい",
         1008,
         0},
        {"Enter is one byte though it counts two",
         "i-mode",
         250,
         true,
         a499,
         -1,
         -1,
         {key(Qt::Key_Return, Qt::NoModifier, "\r")},
         a499 + "\r\n",
         501,
         0},
        {"Enter at the limit is refused though it would not count",
         "i-mode",
         250,
         false,
         a500,
         -1,
         -1,
         {key(Qt::Key_Enter, Qt::KeypadModifier, "\r")},
         a500,
         500,
         1},
        {"a commit is typed one by one and cut",
         "i-mode",
         250,
         false,
         QString(497, u'a'),
         -1,
         -1,
         {composed("あいう")},
         QString(497, u'a') + "あ",
         499,
         1},
        {"a later one-byte character of a commit still fits",
         "i-mode",
         250,
         false,
         QString(497, u'a'),
         -1,
         -1,
         {composed("あいb")},
         QString(497, u'a') + "あb",
         500,
         1},
        {"a commit is cut on whole user-perceived characters",
         "i-mode",
         250,
         false,
         QString(496, u'a'),
         -1,
         -1,
         {composed(QStringLiteral("😀👨‍👩‍👧🇯🇵"))},
         QString(496, u'a') + QStringLiteral("😀👨‍👩‍👧"),
         500,
         1},
        {"a typed emoji counts two bytes",
         "i-mode",
         250,
         false,
         QString(498, u'a'),
         -1,
         -1,
         {typed(QStringLiteral("😀")), typed(QStringLiteral("😀"))},
         QString(498, u'a') + QStringLiteral("😀"),
         500,
         1},
        {"a variation selector and a joiner go into the emoji before them at the limit",
         "i-mode",
         250,
         false,
         QString(498, u'a') + QStringLiteral("❤"),
         -1,
         -1,
         {typed(QStringLiteral("\uFE0F")), composed(QStringLiteral("\u200D🔥"))},
         QString(498, u'a') + QStringLiteral("❤️\u200D🔥"),
         500,
         0},
        {"a combining mark makes the letter before it full-width",
         "i-mode",
         250,
         false,
         a499,
         -1,
         -1,
         {typed(QStringLiteral("\u0301")), typed(QStringLiteral("\u0301"))},
         a499 + QStringLiteral("\u0301\u0301"),
         500,
         0},
        {"a letter with a combining mark does not fit one byte below the limit",
         "i-mode",
         250,
         false,
         a499,
         -1,
         -1,
         {composed(QStringLiteral("e\u0301"))},
         a499,
         499,
         1},
        {"a selection being replaced frees its bytes",
         "i-mode",
         250,
         false,
         "あ" + QString(498, u'a'),
         0,
         1,
         {typed("い")},
         "い" + QString(498, u'a'),
         500,
         0},
        {"a refused character leaves the selection for the next one",
         "i-mode",
         250,
         false,
         QString(498, u'a') + "bc",
         498,
         499,
         {composed("あc")},
         QString(498, u'a') + "cc",
         500,
         1},
        {"a selected line break frees two bytes when counted",
         "i-mode",
         250,
         true,
         QString(248, u'a') + "\r\n" + QString(250, u'a'),
         248,
         249,
         {typed("あ")},
         QString(248, u'a') + "あ" + QString(250, u'a'),
         500,
         0},
        {"a selected line break frees nothing when not counted",
         "i-mode",
         250,
         false,
         a500 + "\r\n",
         500,
         501,
         {typed("b")},
         a500 + "\r\n",
         500,
         1},
        {"a CR LF in one commit is one counted line break",
         "i-mode",
         250,
         true,
         QString(497, u'a'),
         -1,
         -1,
         {composed("\r\nb")},
         QString(497, u'a') + "\r\nb",
         500,
         0},
        {"a cut commit keeps its replacement range",
         "i-mode",
         250,
         false,
         QString(498, u'a') + "あ",
         -1,
         -1,
         {composed("いう", -1, 1)},
         QString(498, u'a') + "い",
         500,
         1},
        {"a commit's replacement range frees its bytes",
         "i-mode",
         250,
         false,
         QString(498, u'a') + "あ",
         -1,
         -1,
         {composed("い", -1, 1)},
         QString(498, u'a') + "い",
         500,
         0},
        {"the count is not narrowed to 16 bits",
         "Option",
         16383,
         false,
         QString(40000, u'a'),
         -1,
         -1,
         {typed("b"), composed("c")},
         QString(40000, u'a'),
         40000,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        limit(c.carrier, c.maxCharacters, c.countLineBreaks);
        // Setting the text is not subject to the limit, which is how rows can start above it, such
        // as 502 bytes or 40000.
        setBody(c.body, c.selectFrom, c.selectTo);
        // Reset only after the limit and the body are in place, so that the total belongs to the
        // steps alone.
        beeps.count = 0;
        for (const Step& step : c.steps)
            run(step);
        EXPECT_EQ(control<BodyEdit>(form, "bodyBox")->text(), c.expected);
        EXPECT_EQ(control<FigureBox>(form, "byteCounter")->text(), QString::number(c.count));
        EXPECT_EQ(beeps.count, c.beeps);
        // A refused or shortened commit must still end the composition and leave no preedit
        // behind.
        EXPECT_EQ(preeditLeft(), QString());
    }
}

TEST_F(BodyEditTest, PasteUndoAndRedoKeysAreOneByteEach) {
    limit("i-mode", 250);
    // Five full-width characters, ten bytes: far more than the single byte a paste key is tested
    // as.
    QGuiApplication::clipboard()->setText(QStringLiteral("あいうえお"));

    setBody(a500);
    // The key arrives with the letter v here and with the control character 0x16 further down; the
    // limit test must treat both as the same one-byte keystroke.
    QTest::sendKeyEvent(QTest::Click, control<BodyEdit>(form, "bodyBox"), Qt::Key_V,
                        QStringLiteral("v"), Qt::ControlModifier);
    EXPECT_EQ(control<BodyEdit>(form, "bodyBox")->text(), a500);
    EXPECT_EQ(beeps.count, 1);

    setBody(a499);
    QTest::sendKeyEvent(QTest::Click, control<BodyEdit>(form, "bodyBox"), Qt::Key_V,
                        QStringLiteral("\x16"), Qt::ControlModifier);
    EXPECT_EQ(control<BodyEdit>(form, "bodyBox")->text(), a499 + "あいうえお")
        << "below the limit the paste goes in whole";
    EXPECT_EQ(control<FigureBox>(form, "byteCounter")->text(), "509");

    // Typing b after the body is set gives undo a step of its own to take back, and brings the
    // body to exactly 500.
    setBody(a499);
    typeText(control<BodyEdit>(form, "bodyBox"), "b");
    beeps.count = 0;
    // The bindings are taken from the platform, since the redo key in particular differs between
    // systems.
    const QKeyCombination undo = QKeySequence(QKeySequence::Undo)[0];
    const QKeyCombination redo = QKeySequence(QKeySequence::Redo)[0];
    QTest::keyClick(control<BodyEdit>(form, "bodyBox"), undo.key(), undo.keyboardModifiers());
    EXPECT_EQ(control<BodyEdit>(form, "bodyBox")->text(), a499 + "b")
        << "undo at the limit is refused like a character";
    EXPECT_EQ(beeps.count, 1);

    // Lifting the limit keeps the undo history, so the same key now takes the b back and leaves
    // 499.
    limit("NoLimit", 250);
    QTest::keyClick(control<BodyEdit>(form, "bodyBox"), undo.key(), undo.keyboardModifiers());
    EXPECT_EQ(control<BodyEdit>(form, "bodyBox")->text(), a499);
    // 249 characters make 498 bytes, so the body of 499 is already over and the redo key is
    // refused. Back at 500 the same redo passes, since 499 and one make 500.
    limit("Option", 249);
    QTest::keyClick(control<BodyEdit>(form, "bodyBox"), redo.key(), redo.keyboardModifiers());
    EXPECT_EQ(control<BodyEdit>(form, "bodyBox")->text(), a499) << "redo is refused at the limit";
    EXPECT_EQ(beeps.count, 2);
    limit("i-mode", 250);
    QTest::keyClick(control<BodyEdit>(form, "bodyBox"), redo.key(), redo.keyboardModifiers());
    EXPECT_EQ(control<BodyEdit>(form, "bodyBox")->text(), a499 + "b");
    EXPECT_EQ(beeps.count, 2);
}

TEST_F(BodyEditTest, DropAndContextMenuPasteAreCountedButNeverCut) {
    limit("i-mode", 250);
    setBody(a500);
    QMimeData data;
    data.setText(QStringLiteral("あいう"));
    // Qt's scrolling text widgets receive drag events through their viewport, so the events go
    // there and not to the box itself.
    QWidget* target = control<BodyEdit>(form, "bodyBox")->viewport();
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    // A drop is only valid on a target that accepted the drag, so the test stops here if the body
    // does not take the text.
    ASSERT_TRUE(enter.isAccepted());
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    // The drop lands wherever the centre of the viewport falls in the text, so only its presence
    // is checked. The counter gives the exact result: 500 and three full-width characters make
    // 506.
    EXPECT_TRUE(control<BodyEdit>(form, "bodyBox")->text().contains(QStringLiteral("あいう")));
    EXPECT_EQ(control<FigureBox>(form, "byteCounter")->text(), "506");

    QGuiApplication::clipboard()->setText(QStringLiteral("かきく"));
    // Called directly, the paste brings no keystroke to test, so six more bytes go in above the
    // limit without a beep.
    control<BodyEdit>(form, "bodyBox")->paste(); // the context menu's paste
    EXPECT_EQ(control<FigureBox>(form, "byteCounter")->text(), "512");
    EXPECT_EQ(beeps.count, 0);
}

TEST_F(BodyEditTest, ANewLimitTakesEffectAtTheNextKeystroke) {
    limit("i-mode", 250);
    setBody(QString(300, u'a'));
    typeText(control<BodyEdit>(form, "bodyBox"), "b");
    // The limit falls to 300 bytes while the body holds 301. Nothing already there is cut, but the
    // c is refused.
    appState().maxCharacters = 150;
    form->applyCaption();
    typeText(control<BodyEdit>(form, "bodyBox"), "c");
    appState().carrier = Carrier::noLimit();
    form->applyCaption();
    typeText(control<BodyEdit>(form, "bodyBox"), "d");
    EXPECT_EQ(control<BodyEdit>(form, "bodyBox")->text(), QString(300, u'a') + "bd");
    EXPECT_EQ(beeps.count, 1);
}

TEST_F(BodyEditTest, CounterFollowsEveryKindOfChange) {
    limit("NoLimit", 250);
    typeText(control<BodyEdit>(form, "bodyBox"), "ab");
    EXPECT_EQ(control<FigureBox>(form, "byteCounter")->text(), "2");
    // Two full-width characters add four to the two already counted, and the preedits on the way
    // must not be left in the figure.
    compose(control<BodyEdit>(form, "bodyBox"), QStringLiteral("日本"), 0, 0);
    EXPECT_EQ(control<FigureBox>(form, "byteCounter")->text(), "6");
    QTest::keyClick(control<BodyEdit>(form, "bodyBox"), Qt::Key_Return);
    // Half-width katakana count one byte each: 6 becomes 8, with nothing for the Return before
    // them, and Backspace then gives 7.
    typeText(control<BodyEdit>(form, "bodyBox"), "ｶﾅ");
    EXPECT_EQ(control<FigureBox>(form, "byteCounter")->text(), "8") << "line breaks left out";
    QTest::keyClick(control<BodyEdit>(form, "bodyBox"), Qt::Key_Backspace);
    EXPECT_EQ(control<FigureBox>(form, "byteCounter")->text(), "7");
    control<BodyEdit>(form, "bodyBox")->selectAll();
    QTest::keyClick(control<BodyEdit>(form, "bodyBox"), Qt::Key_Delete);
    EXPECT_EQ(control<FigureBox>(form, "byteCounter")->text(), "0");
    control<BodyEdit>(form, "bodyBox")->setText(QStringLiteral("〜\r\n〜"));
    EXPECT_EQ(control<FigureBox>(form, "byteCounter")->text(), "4");
    control<QPushButton>(form, "clearButton")->click(); // 全消去
    EXPECT_EQ(control<FigureBox>(form, "byteCounter")->text(), "0");
}

// The count is kept per paragraph; after any edit it must equal a count of the whole text.
TEST_F(BodyEditTest, KeptCountEqualsAFullRecountAfterEveryEdit) {
    // Without a limit no edit below can be refused, so each one really changes the text.
    limit("NoLimit", 250, true);
    BodyEdit* body = control<BodyEdit>(form, "bodyBox");
    // The text holds both kinds of break: \n starts a new paragraph, while U+2028 breaks the line
    // inside one, which a count kept per paragraph must also find.
    QGuiApplication::clipboard()->setText(QStringLiteral("貼り\n付け\u2028ｶﾅ"));
    auto select = [body](int from, int to) {
        QTextCursor c = body->textCursor();
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        body->setTextCursor(c);
    };
    // The edits run in this order on one body, each starting from what the last one left, so
    // moving or removing one changes what the later positions and undo steps refer to.
    const QList<std::pair<const char*, std::function<void()>>> edits = {
        {"type", [&] { typeText(body, QStringLiteral("あいa")); }},
        {"enter", [&] { QTest::keyClick(body, Qt::Key_Return); }},
        {"shift enter", [&] { QTest::keyClick(body, Qt::Key_Return, Qt::ShiftModifier); }},
        {"paste lines", [&] { body->paste(); }},
        {"type more", [&] { typeText(body, QStringLiteral("漢字😀")); }},
        {"select across lines and type",
         [&] {
             // The range starts in the first paragraph and reaches into the pasted text, so one
             // keystroke removes a paragraph break and a Shift+Enter break together with letters.
             select(1, 6);
             typeText(body, "x");
         }},
        {"backspace at a paragraph start",
         [&] {
             // Return splits the paragraph at position 2; the first Backspace joins the halves
             // again and the second removes an ordinary character.
             select(2, 2);
             QTest::keyClick(body, Qt::Key_Return);
             QTest::keyClick(body, Qt::Key_Backspace);
             QTest::keyClick(body, Qt::Key_Backspace);
         }},
        {"delete at a paragraph end",
         [&] {
             // Left steps back over the new break to the end of the paragraph before it, so that
             // Delete joins the two from the front.
             QTest::keyClick(body, Qt::Key_Return);
             QTest::keyClick(body, Qt::Key_Left);
             QTest::keyClick(body, Qt::Key_Delete);
         }},
        {"paste lines twice, then take several paragraphs out",
         [&] {
             body->paste();
             body->paste();
             // characterCount() includes the final paragraph mark, so the last cursor position is
             // one less; subtracting 3 leaves two positions at the end untouched.
             select(2, body->document()->characterCount() - 3);
             QTest::keyClick(body, Qt::Key_Delete);
         }},
        {"undo",
         [&] {
             body->undo();
             body->undo();
         }},
        {"redo", [&] { body->redo(); }},
        {"select all and delete",
         [&] {
             body->selectAll();
             QTest::keyClick(body, Qt::Key_Delete);
         }},
        {"set text", [&] { body->setText(QStringLiteral("一\r\n\r\n二\r\n")); }},
        {"undo to empty", [&] { body->undo(); }},
        // Past a few paragraphs a change is read in one piece.
        {"set text of many paragraphs",
         [&] { body->setText(QStringLiteral("一😀\r\n\r\nｶﾞ\u2028e\u0301\r\n").repeated(20)); }},
        {"paste many paragraphs, emoji across the ends",
         [&] {
             // A joiner opens the piece, and the two halves of a flag stand on either side of a
             // paragraph break. They must not be merged across it, or the count per paragraph and
             // the full count would part.
             QGuiApplication::clipboard()->setText(
                 QStringLiteral("\u200D👩\n\n漢字\u2028🇯\n🇵ｶ\nﾞ").repeated(12));
             // Position 5 is the start of the third paragraph: one kanji, an emoji of two UTF-16
             // units and two breaks come before it.
             select(5, 5);
             body->paste();
         }},
        {"take many paragraphs out",
         [&] {
             select(3, body->document()->characterCount() - 9);
             QTest::keyClick(body, Qt::Key_Delete);
         }},
        {"undo many",
         [&] {
             body->undo();
             body->undo();
         }},
    };
    for (const auto& [name, edit] : edits) {
        edit();
        // Both line-break rules are checked after every edit. The loop ends on true, so each next
        // edit starts with breaks counted, as the first one did.
        for (bool counted : {false, true}) {
            body->setRules({std::nullopt, counted});
            // The left side is the count carried along through the edits, the right one is made
            // afresh from the whole text.
            EXPECT_EQ(body->measuredCount(), body->recountedCount())
                << name << " counted " << counted;
        }
    }
}

// Where-am-I in the body reads its description, and a refused key is spoken by a notice that
// shows for a moment: once for a burst of refusals, again after a pause.
TEST_F(BodyEditTest, ScreenReadersHearTheCountTheLimitAndARefusal) {
    BodyEdit* body = control<BodyEdit>(form, "bodyBox");
    limit("NoLimit", 250);
    EXPECT_EQ(body->accessibleDescription(), QStringLiteral("0バイト、文字数制限なし"));
    typeText(body, "ab");
    EXPECT_EQ(body->accessibleDescription(), QStringLiteral("2バイト、文字数制限なし"));
    limit("Option", 5, true);
    EXPECT_EQ(body->accessibleDescription(), QStringLiteral("2バイト、上限10バイト"))
        << "a new limit is described at once";
    // Two letters, a counted break of two and two full-width characters make 8; with breaks left
    // out it would read 6.
    setBody(QStringLiteral("ab\r\nあい"));
    EXPECT_EQ(body->accessibleDescription(), QStringLiteral("8バイト、上限10バイト"))
        << "by the line-break rule in force";

    auto* notice = body->findChild<SpokenNotice*>();
    ASSERT_NE(notice, nullptr);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(notice);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Notification);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("上限のため入力できません"));
    EXPECT_TRUE(notice->size().isEmpty()) << "nothing shows on the screen";

    // Counts how often the notice appears: the comparison adds 1 for a Show event and 0 for
    // others. Returning false lets every event go on to the notice.
    struct ShowCounter : QObject {
        int shows = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            shows += event->type() == QEvent::Show;
            return false;
        }
    } counter;
    notice->installEventFilter(&counter);
    // These take the body from 8 to exactly 10 bytes, so both are accepted and every key after
    // them is refused.
    typeText(body, "cd");
    EXPECT_EQ(counter.shows, 0) << "accepted keys are not spoken of";
    for (int i = 0; i < 5; ++i)
        typeText(body, "e"); // a held key
    EXPECT_EQ(beeps.count, 5);
    // Each refusal beeps, but the notice is already up after the first, so the other four do not
    // show it again.
    EXPECT_EQ(counter.shows, 1);
    // The notice has to be hidden before the next key, or that refusal would still belong to the
    // same burst and bring no new Show event.
    EXPECT_TRUE(QTest::qWaitFor([&] { return notice->isHidden(); }, 4000));
    typeText(body, "e");
    EXPECT_EQ(counter.shows, 2) << "a refusal after a pause is spoken again";
    EXPECT_EQ(body->text(), QStringLiteral("ab\r\nあいcd"));
}

} // namespace
