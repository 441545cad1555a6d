// The main window in Qt Test: layout, start-up, the send checks, copy, clear, resize, shut-down.
#include "app/main_window.h"

#include "app/app_state.h"
#include "app/settings_file.h"
#include "counter/body_edit.h"
#include "platform/codepage.h"
#include "platform/direct_input_line_edit.h"
#include "platform/etched_line.h"
#include "platform/figure_box.h"
#include "platform/fonts.h"
#include "platform/outer_frame.h"
#include "platform/text_file.h"
#include "platform/twips.h"
#include "platform/ui_services.h"
#include "program.h"
#include "send/curl_library.h"
#include "send/mail_transport.h"
#include "send/send_window.h"
#include "settings/environment_dialog.h"
#include "support/test_support.h"
#include "window_links.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <sys/resource.h>

namespace {

// Drives the real main window through its controls, and judges it by what it shows, which message
// boxes it raises and which bytes it leaves in the folder. A typical test writes files into dir,
// calls start(), acts on named controls, closes the window and reads the files back. The order
// matters: the window reads its files at start-up and writes them at the close, so files must be
// in place before start(). The settings tests add helpers that build and read the 36-line
// korinto.ini. Tests that start several windows unload or delete each one before the next.
class MainWindowTest : public ::testing::Test {
protected:
    TempAppDir dir;

    // May be called more than once in a test; each call reads whatever dir holds at that moment,
    // which is how the restart tests see what the run before them saved.
    MainWindow* start() {
        auto* form = showMainWindow();
        return form;
    }
};

// The expected places are written in twips and turned into pixels by the same helper header the
// other tests use. At 15 twips a pixel, 960 becomes 64 and 240 becomes 16.
QRect twipsRect(int l, int t, int w, int h) {
    return twips::rect(l, t, w, h);
}

// dir is empty here, so everything checked is a start-up value: no carrier limit in the caption, a
// zero count, and a greyed log entry because there is no mail.log.
TEST_F(MainWindowTest, FirstRunLayoutCaptionAndFocus) {
    MainWindow* f = start();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Korinto - 文字数制限なし"));
    // The design client area is 6270 x 3855 twips, unless the minimum outer width needs more.
    const int frameWidth = f->frameGeometry().width() - f->geometry().width();
    // 6270 / 15 = 418 and 3855 / 15 = 257 pixels. The window must also be at least 426 pixels wide
    // with its frame, so without a frame the client grows to 426, and with a frame of 8 pixels or
    // more the 418 stands.
    EXPECT_EQ(control<QWidget>(f, "client")->size(), QSize(qMax(418, 426 - frameWidth), 257));
    EXPECT_EQ(control<DirectInputLineEdit>(f, "recipientBox")->geometry(),
              twipsRect(960, 240, 3975, 270));
    EXPECT_EQ(control<QPushButton>(f, "sendButton")->geometry(), twipsRect(5160, 120, 975, 375));
    EXPECT_EQ(control<QLineEdit>(f, "subjectBox")->geometry(), twipsRect(960, 600, 5175, 270));
    EXPECT_EQ(control<FigureBox>(f, "byteCounter")->geometry(), twipsRect(3000, 1200, 780, 315));
    EXPECT_EQ(control<QPushButton>(f, "copyButton")->geometry(), twipsRect(3840, 1200, 735, 375));
    EXPECT_EQ(control<QPushButton>(f, "clearButton")->geometry(), twipsRect(4680, 1200, 735, 375));
    EXPECT_EQ(control<QPushButton>(f, "exitButton")->geometry(), twipsRect(5520, 1200, 735, 375));
    // The body starts at a fixed 112 pixels and takes the rest of the client, here 257 - 112 = 145
    // pixels of height. Its width follows the client, so it is compared with the real width and
    // not with 418.
    EXPECT_EQ(control<BodyEdit>(f, "bodyBox")->geometry().topLeft(), QPoint(0, 112));
    EXPECT_EQ(control<BodyEdit>(f, "bodyBox")->geometry().size(),
              QSize(control<QWidget>(f, "client")->width(), 257 - 112));
    EXPECT_EQ(control<QLabel>(f, "recipientLabel")->pos(), QPoint(16, 16));
    EXPECT_EQ(control<QLabel>(f, "subjectLabel")->text(), QStringLiteral("件 　名："));
    EXPECT_EQ(control<QLabel>(f, "byteCounterCaption")->text(),
              QStringLiteral("現在のバイト数(半角あたり)："));
    // The etched line is a pair: the highlight lies exactly one pixel under the shadow.
    EXPECT_EQ(control<EtchedLine>(f, "middleShadowLine")->y(), 72);
    EXPECT_EQ(control<EtchedLine>(f, "middleHighlightLine")->y(), 73);
    EXPECT_EQ(control<EtchedLine>(f, "topShadowLine")->tone(), EtchedLine::Shadow);
    EXPECT_EQ(control<EtchedLine>(f, "topHighlightLine")->tone(), EtchedLine::Highlight);
    EXPECT_EQ(control<FigureBox>(f, "byteCounter")->text(), "0");
    EXPECT_EQ(control<FigureBox>(f, "byteCounter")->palette().color(QPalette::WindowText),
              QColor(255, 0, 0));
    EXPECT_TRUE(control<FigureBox>(f, "byteCounter")->font().bold());
    EXPECT_EQ(control<FigureBox>(f, "byteCounter")->font().pointSizeF(), 12.0);
    EXPECT_EQ(control<BodyEdit>(f, "bodyBox")->font().family(), fonts::family());
    // font() only repeats the family that was asked for; QFontInfo tells which font was really
    // matched, so a missing Japanese font shows up here and not in the check before.
    EXPECT_TRUE(QFontInfo(control<BodyEdit>(f, "bodyBox")->font()).family().startsWith("IPA"))
        << "a Japanese font is used";
    EXPECT_EQ(control<FigureBox>(f, "byteCounter")->alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignRight);
    EXPECT_FALSE(control<QAction>(f, "logAction")->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), control<BodyEdit>(f, "bodyBox"));
}

TEST_F(MainWindowTest, EveryControlHasAnAccessibleName) {
    MainWindow* f = start();
    EXPECT_EQ(control<DirectInputLineEdit>(f, "recipientBox")->accessibleName(), "送信先");
    EXPECT_EQ(control<QLineEdit>(f, "subjectBox")->accessibleName(), "件名");
    EXPECT_EQ(control<BodyEdit>(f, "bodyBox")->accessibleName(), "本文");
    EXPECT_EQ(control<FigureBox>(f, "byteCounter")->accessibleName(), "現在のバイト数");
    EXPECT_EQ(control<QPushButton>(f, "sendButton")->accessibleName(), "送信");
    // findChildren goes down through all levels, so the parts inside a control, such as a text
    // edit's viewport, turn up too. Only direct children of the client have to carry a name, and
    // the etched lines are decoration.
    for (QWidget* w : control<QWidget>(f, "client")->findChildren<QWidget*>()) {
        if (qobject_cast<EtchedLine*>(w) || w->parentWidget() != control<QWidget>(f, "client"))
            continue;
        // The name is asked of the accessibility interface, as a screen reader would, so a label's
        // or button's own text counts even when accessibleName was not set.
        EXPECT_FALSE(QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name).isEmpty())
            << w->metaObject()->className();
    }
}

TEST_F(MainWindowTest, MenuHoldsEveryEntryInOrder) {
    MainWindow* f = start();
    // A separator is noted as "-", so the comparison fixes where the dividing lines stand as well
    // as the order of the entries.
    QStringList top, menu, help;
    for (QAction* a : f->menuBar()->actions())
        top << a->text();
    for (QAction* a : control<QMenu>(f, "mainMenu")->actions())
        menu << (a->isSeparator() ? "-" : a->text());
    for (QAction* a : control<QMenu>(f, "helpMenu")->actions())
        help << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(top, QStringList({"メニュー", "ヘルプ"}));
    EXPECT_EQ(menu, QStringList({"環境設定", "メールの設定", "アドレス帳を開く", "ログの表示", "-",
                                 "終了"}));
    EXPECT_EQ(help, QStringList({"ヘルプ", "-", "バージョン情報"}));
}

TEST_F(MainWindowTest, TheMenuBarsOverflowButtonHasTheStylesIconOnceTheWindowIsUp) {
    MainWindow* f = start();
    // The button belongs to QMenuBar itself and can be reached only by the object name Qt gives
    // it.
    auto* overflow = f->menuBar()->findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"),
                                                           Qt::FindDirectChildrenOnly);
    ASSERT_NE(overflow, nullptr);
    // Two QIcon objects cannot be compared, so both are drawn at 16 pixels and compared as images.
    const QImage expected =
        f->style()
            ->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, nullptr, f->menuBar())
            .pixmap(16)
            .toImage();
    // The icon may still be missing when start() returns; the wait lets the event loop run until
    // it is set, for five seconds at the longest.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !overflow->icon().isNull(); }, 5000));
    EXPECT_EQ(overflow->icon().pixmap(16).toImage(), expected);
}

TEST_F(MainWindowTest, TabCyclesBodyRecipientSubjectThenTheButtons) {
    MainWindow* f = start();
    control<BodyEdit>(f, "bodyBox")->setFocus();
    // Each Tab goes to whichever control holds the focus by then, so one wrong stop also upsets
    // the steps after it. The last step proves that the chain closes at the body again.
    for (const char* expected : {"recipientBox", "subjectBox", "sendButton", "copyButton",
                                 "clearButton", "exitButton", "bodyBox"}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), expected);
    }
    // A text edit takes Tab as a character unless it is told to pass the focus on; no tab may have
    // been typed on the way round.
    EXPECT_FALSE(control<BodyEdit>(f, "bodyBox")->toPlainText().contains('\t'));
}

TEST_F(MainWindowTest, F10OpensTheFirstMenuAndEnterPressesTheFocusedButton) {
    MainWindow* f = start();
    QTest::keyClick(control<BodyEdit>(f, "bodyBox"), Qt::Key_F10);
    EXPECT_TRUE(control<QMenu>(f, "mainMenu")->isVisible());
    EXPECT_EQ(f->menuBar()->activeAction(), control<QMenu>(f, "mainMenu")->menuAction());
    // Two Escapes are needed: the first closes the open menu, the second takes the menu bar out of
    // its keyboard mode, so that the rest of the test starts with ordinary focus.
    QTest::keyClick(control<QMenu>(f, "mainMenu"), Qt::Key_Escape);
    QTest::keyClick(f->menuBar(), Qt::Key_Escape);

    control<QLineEdit>(f, "subjectBox")->setText("件名");
    control<QPushButton>(f, "clearButton")->setFocus();
    // Outside a dialog a QPushButton answers the space bar but not Return unless it is made a
    // default button, so this behaviour has to be provided on purpose.
    QTest::keyClick(control<QPushButton>(f, "clearButton"), Qt::Key_Return);
    EXPECT_TRUE(control<QLineEdit>(f, "subjectBox")->text().isEmpty()) << "Enter pressed 全消去";
    EXPECT_EQ(QApplication::focusWidget(), control<BodyEdit>(f, "bodyBox"));
}

// Qt's own texts, such as the body's context menu, are in the window's language.
TEST_F(MainWindowTest, QtsOwnTextsAreJapanese) {
    MainWindow* f = start();
    std::unique_ptr<QMenu> menu(control<BodyEdit>(f, "bodyBox")->createStandardContextMenu());
    ASSERT_FALSE(menu->actions().isEmpty());
    EXPECT_TRUE(menu->actions().first()->text().startsWith(QStringLiteral("元に戻す")))
        << menu->actions().first()->text().toStdString();
}

// The two blank lines before the text and the one line end after it are dropped on reading, while
// the blank line inside stays. The count is 3: two bytes for あ and one for b, with line breaks not
// counted by default. An empty mail.log is enough to enable the entry, since only its existence
// matters.
TEST_F(MainWindowTest, RestoresTheBodyAndEnablesTheLogMenuWhenTheLogExists) {
    dir.write("korinto.dat", sjis("\r\n\r\nあ\r\n\r\nb\r\n"));
    dir.write("mail.log", "");
    MainWindow* f = start();
    EXPECT_EQ(control<BodyEdit>(f, "bodyBox")->text(), QStringLiteral("あ\r\n\r\nb"));
    EXPECT_EQ(control<FigureBox>(f, "byteCounter")->text(), "3");
    EXPECT_TRUE(control<QAction>(f, "logAction")->isEnabled());
    QFile::remove(dir.file("mail.log"));
    EXPECT_TRUE(control<QAction>(f, "logAction")->isEnabled())
        << "removing the log later does not disable the entry";
}

// Whether a library whose file name starts so is mapped into this process.
bool libraryMapped(const QByteArray& prefix) {
    // Linux lists each mapped file of the process here with its path at the end of the line. A
    // line without a slash is compared from its start, which is an address, and so cannot match a
    // library name.
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray& line : maps.readAll().split('\n'))
        if (line.mid(line.lastIndexOf('/') + 1).startsWith(prefix)) return true;
    return false;
}

// Three stages in order: the window is up, a mail is refused, a mail is sent. libcurl must stay
// out of the process through the first two, which is checked both by the program's own flag and by
// the process's memory map.
TEST_F(MainWindowTest, TheTransportLoadsOnlyOnceACheckedMailIsSent) {
    MainWindow* f = start();
    f->repaint();
    // Work put off until after the first frame gets time to run, so a load started from there
    // would be noticed too.
    QTest::qWait(100);
    EXPECT_FALSE(curllib::loadStarted()) << "the first frame and what follows it need no libcurl";
    EXPECT_FALSE(libraryMapped("libcurl"));
    EXPECT_EQ(mailtransport::setup().initializeCalls, 0);

    MessageBoxSpy boxes;
    // No recipient is entered yet, so the click ends in one message box and goes no further.
    control<QPushButton>(f, "sendButton")->click();
    EXPECT_EQ(boxes.boxes.size(), 1);
    EXPECT_FALSE(curllib::loadStarted()) << "a mail the checks refuse is never sent";

    AppState& s = appState();
    // The recipient and these three settings are what the checks ask for; the server is this
    // machine, so the test needs no network.
    s.smtpServer = "127.0.0.1";
    s.mailAddress = "me@example.jp";
    s.senderName = QStringLiteral("山田");
    control<DirectInputLineEdit>(f, "recipientBox")->setText("a@example.jp");
    control<QPushButton>(f, "sendButton")->click();
    EXPECT_TRUE(curllib::loadStarted()) << "the load begins as the send window comes up";
    ASSERT_NE(loadedWindow<SendWindow>(), nullptr);
    // wait() reports only a signal that arrives while it runs, so the send has to finish on the
    // event loop after the click has returned. Its outcome is not looked at, only that it came to
    // an end.
    QSignalSpy finished(loadedWindow<SendWindow>(), &SendWindow::sendFinished);
    EXPECT_TRUE(finished.wait(10000));
    EXPECT_NE(curllib::get(), nullptr) << "libcurl is loaded and initialised";
    EXPECT_TRUE(libraryMapped("libcurl"));
    // One send makes exactly one initialise call; the count was still 0 before it.
    EXPECT_EQ(mailtransport::setup().initializeCalls, 1);
}

// Each click gets one step further: an empty recipient, one of spaces only, then a good recipient
// without mail settings. With the settings filled in, the fourth click passes all the checks.
TEST_F(MainWindowTest, SendChecksSpeakInOrderAndTheMailCarriesTheBoxesAndSettings) {
    MainWindow* f = start();
    // sendRequested comes with every click, also with one the checks then refuse. That is why four
    // clicks give four requests but only three boxes.
    QSignalSpy requests(f, &MainWindow::sendRequested);
    MessageBoxSpy boxes;
    control<QPushButton>(f, "sendButton")->click();
    control<DirectInputLineEdit>(f, "recipientBox")->setText("   ");
    control<QPushButton>(f, "sendButton")->click();
    control<DirectInputLineEdit>(f, "recipientBox")->setText("a@example.jp;b@example.jp");
    control<QPushButton>(f, "sendButton")->click();
    EXPECT_EQ(boxes.texts(), QStringList({"送信先のメールアドレスが指定されていません。",
                                          "送信先のメールアドレスの指定が適切ではありません。",
                                          "メールの設定をしてください。"}));
    for (const auto& b : boxes.boxes)
        EXPECT_EQ(b.title, "Korinto");

    AppState& s = appState();
    s.smtpServer = "127.0.0.1";
    s.mailAddress = "me@example.jp";
    s.senderName = QStringLiteral("山田");
    control<QLineEdit>(f, "subjectBox")->setText(QStringLiteral("件名"));
    control<BodyEdit>(f, "bodyBox")->setText(QStringLiteral("一行目\r\n二行目"));
    control<QPushButton>(f, "sendButton")->click();
    EXPECT_EQ(boxes.boxes.size(), 3);
    ASSERT_EQ(requests.size(), 4);
    // Index 3 is the fourth click, the only one made with the settings in place. The recipients
    // travel as the one text that was typed, semicolon included.
    const auto mail = requests[3][0].value<OutgoingMail>();
    EXPECT_EQ(mail.recipients, "a@example.jp;b@example.jp");
    EXPECT_EQ(mail.subject, QStringLiteral("件名"));
    EXPECT_EQ(mail.body, QStringLiteral("一行目\r\n二行目"));
    EXPECT_EQ(mail.server, "127.0.0.1");
    EXPECT_EQ(mail.senderAddress, "me@example.jp");
    EXPECT_EQ(mail.senderName, QStringLiteral("山田"));
    EXPECT_FALSE(mail.login);
    ASSERT_NE(loadedWindow<SendWindow>(), nullptr) << "the checked mail opens the send window";
    // Waiting for the end keeps the test from finishing while the send is still under way.
    QSignalSpy finished(loadedWindow<SendWindow>(), &SendWindow::sendFinished);
    EXPECT_TRUE(finished.wait(10000));
}

TEST_F(MainWindowTest, CopyGreysTheBodyUntilItHasTheFocusAgain) {
    MainWindow* f = start();
    control<BodyEdit>(f, "bodyBox")->setText(QStringLiteral("コピーする本文\r\n二行目"));
    // click() does not move the focus by itself, so it is set first. The body must be without the
    // focus, because gaining it is what turns the text black again.
    control<QPushButton>(f, "copyButton")->setFocus();
    control<QPushButton>(f, "copyButton")->click();
    // The body uses CR LF between lines, but the clipboard gets a bare LF, as is usual for text
    // handed to other programs here.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("コピーする本文\n二行目"));
    EXPECT_EQ(control<BodyEdit>(f, "bodyBox")->palette().color(QPalette::Text),
              QColor(192, 192, 192));
    // Focus going to some other control must not end the grey; only the body's own focus does.
    control<QLineEdit>(f, "subjectBox")->setFocus();
    EXPECT_EQ(control<BodyEdit>(f, "bodyBox")->palette().color(QPalette::Text),
              QColor(192, 192, 192));
    control<BodyEdit>(f, "bodyBox")->setFocus();
    EXPECT_EQ(control<BodyEdit>(f, "bodyBox")->palette().color(QPalette::Text), QColor(0, 0, 0));
}

TEST_F(MainWindowTest, ClearEmptiesTheThreeBoxesAndFocusesTheBody) {
    MainWindow* f = start();
    control<QLineEdit>(f, "subjectBox")->setText("subject");
    control<DirectInputLineEdit>(f, "recipientBox")->setText("to@example.jp");
    control<BodyEdit>(f, "bodyBox")->setText("body");
    control<QPushButton>(f, "clearButton")->setFocus();
    control<QPushButton>(f, "clearButton")->click();
    EXPECT_EQ(control<QLineEdit>(f, "subjectBox")->text(), "");
    EXPECT_EQ(control<DirectInputLineEdit>(f, "recipientBox")->text(), "");
    EXPECT_EQ(control<BodyEdit>(f, "bodyBox")->text(), "");
    EXPECT_EQ(control<FigureBox>(f, "byteCounter")->text(), "0");
    EXPECT_EQ(QApplication::focusWidget(), control<BodyEdit>(f, "bodyBox"));
}

TEST_F(MainWindowTest, ResizeKeepsTheMinimumAndStretchesTheBody) {
    MainWindow* f = start();
    // Both values lie far below the minimum. The comparison is made on the outer size in twips,
    // frame included, because the minimum is defined that way.
    f->resize(100, 50);
    EXPECT_GE(outerframe::width(*f), MainWindow::minWidthTwips);
    EXPECT_GE(outerframe::height(*f), MainWindow::minHeightTwips);
    f->resize(700, 500);
    // The controls are laid out again when the resize event is handled, so the event loop gets a
    // turn before their places are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(control<BodyEdit>(f, "bodyBox")->geometry(),
              QRect(0, 112, control<QWidget>(f, "client")->width(),
                    control<QWidget>(f, "client")->height() - 112));
    // The etched line spans the whole client, so it has to follow the new width of 700 pixels
    // exactly.
    EXPECT_EQ(control<EtchedLine>(f, "middleHighlightLine")->width(), 700);
}

TEST_F(MainWindowTest, EveryWayOutRunsOneShutDownThatWritesTheBody) {
    for (const char* way : {"button", "menu", "closebox"}) {
        // Without this, the file saved by the way before could satisfy the check even if this way
        // wrote nothing, and its text would also be restored into the body.
        QFile::remove(dir.file("korinto.dat"));
        MainWindow* f = start();
        // closed stands for the shut-down having run, so a count of 1 after two requests shows
        // that the second did nothing.
        QSignalSpy unloaded(f, &MainWindow::closed);
        control<BodyEdit>(f, "bodyBox")->setText(QStringLiteral("本文\r\n"));
        if (QByteArray(way) == "button")
            control<QPushButton>(f, "exitButton")->click();
        else if (QByteArray(way) == "menu")
            control<QAction>(f, "exitAction")->trigger();
        else
            f->close();
        f->close(); // a second request after the first is ignored
        EXPECT_EQ(unloaded.count(), 1) << way;
        // Saving adds one CR LF to the text as it is. The body already ends in one, so the file
        // ends in two.
        EXPECT_EQ(dir.read("korinto.dat"), sjis("本文\r\n\r\n")) << way;
        // The next turn needs a fresh window; this one has already shut down.
        unloadAllWindows();
    }
}

// The added line end is the whole file when there is no text: zero characters and CR LF make two
// bytes.
TEST_F(MainWindowTest, AnEmptyBodyIsStoredAsOneCrLf) {
    MainWindow* f = start();
    f->close();
    EXPECT_EQ(dir.read("korinto.dat"), QByteArray("\r\n"));
}

TEST_F(MainWindowTest, AFailedSaveKeepsTheOldFileAndNamesIt) {
    dir.write("korinto.dat", "old\r\n");
    MainWindow* f = start();
    // A folder in the file's place cannot be replaced by a file.
    QFile::remove(dir.file("korinto.dat"));
    // The swap happens only after start(), so the read has succeeded and just the save can fail.
    // Had the folder been there at start-up, the window would have reported a failed read and not
    // tried to save at all.
    QDir(dir.path()).mkdir("korinto.dat");
    MessageBoxSpy boxes;
    f->close();
    // One box only: the settings file is saved as usual and just the body is reported.
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].title, QStringLiteral("Korinto - エラー"));
    EXPECT_TRUE(boxes.boxes[0].text.contains(dir.file("korinto.dat")));
}

TEST_F(MainWindowTest, AFileThatCannotBeReadIsNamedAtStartAndLeftAloneAtTheClose) {
    // A folder in a file's place exists but cannot be opened as a file. This process's memory at
    // an address where nothing is mapped opens, and then its read fails.
    const QString failingRead = QStringLiteral("/proc/self/mem");
    // Both ways go through the same steps, since a file that will not open and one that fails
    // while being read must be told apart from a missing file, which is no error.
    const struct {
        const char* way;
        bool folder;
        QStringList names;
    } ways[] = {
        {"a_folder", true, {"korinto.ini", "korinto.dat", "address1.dat"}},
        {"a_read_that_fails_after_open", false, {"korinto.ini", "korinto.dat", "address1.dat"}},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        for (const QString& name : w.names) {
            // A link is enough for the second way, because opening it opens its target.
            if (w.folder)
                ASSERT_TRUE(QDir(dir.path()).mkdir(name));
            else
                ASSERT_TRUE(QFile::link(failingRead, dir.file(name)));
        }
        MessageBoxSpy boxes;
        MainWindow* f = start();
        QCoreApplication::processEvents();
        // One box for each file, in the order settings, body, address book. Each must name the
        // full path, so the texts are built from dir.
        QStringList expected;
        for (const QString& name : w.names)
            expected.append(
                QStringLiteral("次のファイルを読み込めませんでした。この実行中の変更は保存されま"
                               "せん。\n") +
                dir.file(name));
        EXPECT_EQ(boxes.texts(), expected);
        for (const auto& box : boxes.boxes)
            EXPECT_EQ(box.title, QStringLiteral("Korinto - エラー"));
        // The body is changed so that there is something to save; the close must still leave the
        // file alone.
        control<BodyEdit>(f, "bodyBox")->setText(QStringLiteral("本文"));
        f->close();
        // Qt carries out deleteLater() only when control returns to the event loop, or when these
        // events are asked for by type as here. This makes sure the old window is gone before its
        // files are checked and the next one starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The list is unchanged: a save attempted on a folder would have added another box.
        EXPECT_EQ(boxes.texts(), expected) << "the close tried to write them";
        for (const QString& name : w.names) {
            const QFileInfo left(dir.file(name));
            // The folder must still be a folder and the link must still point where it did. A save
            // that replaces the file by renaming would turn either into a plain file.
            EXPECT_TRUE(left.isDir() || left.symLinkTarget() == failingRead)
                << name.toStdString() << " was written over";
            // The next way needs these names free. Removing a link takes away the link and not its
            // target.
            if (left.isDir())
                QDir(left.filePath()).removeRecursively();
            else
                QFile::remove(left.filePath());
        }
    }
}

TEST_F(MainWindowTest, AShiftEnterLineBreakIsSavedAndSentAsCrLf) {
    MainWindow* f = start();
    QSignalSpy requests(f, &MainWindow::sendRequested);
    MessageBoxSpy boxes; // no server is set: the send stops at its checks
    auto* body = control<BodyEdit>(f, "bodyBox");
    body->setFocus();
    typeText(body, "a");
    QTest::keyClick(body, Qt::Key_Return, Qt::ShiftModifier);
    typeText(body, "b");
    // Shift+Enter puts Qt's line separator U+2028 into the block, not a new paragraph. This makes
    // sure the special character is really there before its translation is checked.
    ASSERT_EQ(body->document()->toRawText(), QStringLiteral("a\u2028b"));
    control<DirectInputLineEdit>(f, "recipientBox")->setText("you@example.jp");
    control<QPushButton>(f, "sendButton")->click();
    // The request carries the finished mail although no server is set, so the body can be read
    // from it without a send.
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0][0].value<OutgoingMail>().body, QStringLiteral("a\r\nb"));
    f->close();
    // The break inside the text and the line end added by the save come out alike.
    EXPECT_EQ(dir.read("korinto.dat"), QByteArray("a\r\nb\r\n"));
}

// The settings file as the main window reads it at start-up and writes it at shut-down.
class MainWindowSettingsTest : public MainWindowTest {
protected:
    // The lines of a current file; value lines may be replaced by line number.
    static QStringList iniLinesWith(std::initializer_list<std::pair<int, QString>> values = {}) {
        QStringList lines = {"Korinto ver 3.1", "",
                             "[WindowState]",   "0",
                             "[Top]",           "1500",
                             "[Left]",          "3000",
                             "[Height]",        "4800",
                             "[Width]",         "7200",
                             "[Terminal]",      "i-mode",
                             "[intMaxString]",  "250",
                             "[Enter]",         "True",
                             "[SMTP Server]",   "smtp.example.jp",
                             "[Mail Address]",  "me@example.jp",
                             "[Name]",          "山田",
                             "[Mail Subject]",  "前回の件名",
                             "[Log Output]",    "True",
                             "[Log Date]",      "1",
                             "[Log Address]",   "1",
                             "[Log Subject]",   "0",
                             "[Log Message]",   "1"};
        // Numbers count from 1 as in the file, so {14, "Option"} replaces lines[13], "i-mode".
        // They must lie between 1 and 36, since the index is not checked.
        for (const auto& [number, value] : values)
            lines[number - 1] = value;
        return lines;
    }
    void writeIni(std::initializer_list<std::pair<int, QString>> values = {}) {
        dir.write("korinto.ini", textfile::encodeLines(iniLinesWith(values)));
    }
    // Decodes as code page 932 only. Tests whose text does not fit that page compare the raw
    // bytes.
    QStringList iniLines() const {
        return textfile::splitLines(cp932::decode(dir.read("korinto.ini")));
    }
    // Lines 4 to 12: state, top, left, height, width.
    QStringList placementLines() const {
        // A file with too few lines is returned whole, so that the comparison fails and prints its
        // contents where an index would run past the end.
        const QStringList l = iniLines();
        return l.size() < 12 ? l : QStringList{l[3], l[5], l[7], l[9], l[11]};
    }
    // The order is the one of placementLines() after the state, so the two can be compared
    // directly. The values are taken from the shown window in twips.
    static QStringList outerOf(const QWidget& f) {
        return {QString::number(outerframe::top(f)), QString::number(outerframe::left(f)),
                QString::number(outerframe::height(f)), QString::number(outerframe::width(f))};
    }
};

TEST_F(MainWindowSettingsTest, FirstRunWritesTheThirtySixLinesWithStartUpValues) {
    MainWindow* f = start();
    // Taken before the close, as the placement written must be the one the window had on the
    // screen.
    const QStringList outer = outerOf(*f);
    f->close();
    const QStringList l = iniLines();
    ASSERT_EQ(l.size(), 36);
    EXPECT_TRUE(dir.read("korinto.ini").endsWith("[Log Message]\r\n0\r\n"));
    EXPECT_EQ(l[0], "Korinto ver 3.1");
    EXPECT_EQ(l[1], "");
    EXPECT_EQ(placementLines(), QStringList{"0"} + outer);
    const QStringList values = {l[13], l[15], l[17], l[19], l[21], l[23],
                                l[25], l[27], l[29], l[31], l[33], l[35]};
    EXPECT_EQ(values, QStringList({"NoLimit", "250", "False", "", "", "", "", "False", "0", "0",
                                   "0", "0"}));
}

TEST_F(MainWindowSettingsTest, APreparedFileComesBackAndGoesOutAgain) {
    writeIni();
    MainWindow* f = start();
    const AppState& s = appState();
    // The limit is given in characters but shown in bytes, two for each: 250 becomes 500. i-mode
    // is neither of the two special words, so it is kept as the carrier's name and shown as such.
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Korinto for i-mode(500Bytesまで)"));
    EXPECT_EQ(control<QLineEdit>(f, "subjectBox")->text(), QStringLiteral("前回の件名"));
    EXPECT_EQ(control<DirectInputLineEdit>(f, "recipientBox")->text(), "")
        << "the recipient is not stored";
    // All four numbers are multiples of 15, so they are whole pixels and come back unchanged; 1500
    // is 100 pixels.
    EXPECT_EQ(outerOf(*f), QStringList({"1500", "3000", "4800", "7200"}));
    EXPECT_TRUE(f->isVisible() && !f->isMinimized() && !f->isMaximized());
    EXPECT_TRUE(s.countLineBreaks);
    EXPECT_EQ(s.smtpServer, "smtp.example.jp");
    EXPECT_EQ(s.mailAddress, "me@example.jp");
    EXPECT_EQ(s.senderName, QStringLiteral("山田"));
    EXPECT_TRUE(s.logOutput);
    EXPECT_EQ(QList<int>({s.logDate, s.logAddress, s.logSubject, s.logMessage}),
              QList<int>({1, 1, 0, 1}));

    control<QLineEdit>(f, "subjectBox")->setText(QStringLiteral("新しい件名"));
    // move takes left before top, whereas the file stores top before left. 600 and 900 are
    // therefore expected as "900", "600".
    outerframe::move(*f, 600, 900);
    f->close();
    const QStringList l = iniLines();
    ASSERT_EQ(l.size(), 36);
    // Position and subject follow the run, while the size and the settings that nobody touched are
    // written as they were read.
    EXPECT_EQ(placementLines(), QStringList({"0", "900", "600", "4800", "7200"}));
    EXPECT_EQ(l[13], "i-mode");
    EXPECT_EQ(l[19], "smtp.example.jp");
    EXPECT_EQ(l[25], QStringLiteral("新しい件名"));
    EXPECT_EQ(l[27], "True");
}

TEST_F(MainWindowSettingsTest, TheRestoredBodyIsCountedAndLimitedByTheSettingsJustRead) {
    writeIni({{14, "Option"}, {16, "3"}}); // 6 bytes, line breaks counted
    dir.write("korinto.dat", sjis("あ\r\nb\r\n"));
    BeepCounter beeps;
    MainWindow* f = start();
    // あ is 2 bytes, the counted line break 2 and b 1, together 5. The limit read from the same
    // start-up must already be in force when the body is restored.
    EXPECT_EQ(control<FigureBox>(f, "byteCounter")->text(), "5");
    control<BodyEdit>(f, "bodyBox")->moveCursor(QTextCursor::End);
    // c brings the count to 6, which just fits; d would make 7, so it is refused with one beep.
    typeText(control<BodyEdit>(f, "bodyBox"), "cd");
    EXPECT_EQ(control<BodyEdit>(f, "bodyBox")->text(), QStringLiteral("あ\r\nbc"));
    EXPECT_EQ(beeps.count, 1);
}

// A position that would leave the window off the screen brings it whole onto the screen, and the
// file then keeps the place it was shown at.
TEST_F(MainWindowSettingsTest, APositionOffTheScreenComesBackWholeAndIsStoredAsShown) {
    const int h = twips::screenHeight(), w = twips::screenWidth();
    const struct {
        // A row is moved only when its corner lies outside the screen. A left of w + 15 becomes w
        // - 7200, so the right edge meets the screen's edge, and -15, one pixel out, becomes 0.
        // The last row has its corner one pixel inside and stays put although nearly all of the
        // window is hidden.
        int top, left, expectTop, expectLeft;
    } cases[] = {{-300, 3000, 0, 3000},          {h + 15, 3000, h - 4800, 3000},
                 {1500, w + 15, 1500, w - 7200}, {-15, -15, 0, 0},
                 {h, w, h - 4800, w - 7200},     {h - 15, w - 15, h - 15, w - 15}};
    for (const auto& c : cases) {
        const std::string name = std::to_string(c.top) + "," + std::to_string(c.left);
        writeIni({{6, QString::number(c.top)}, {8, QString::number(c.left)}});
        MainWindow* f = start();
        EXPECT_EQ(outerframe::top(*f), c.expectTop) << name;
        EXPECT_EQ(outerframe::left(*f), c.expectLeft) << name;
        EXPECT_EQ(outerframe::height(*f), 4800) << name << ": the size still applies";
        f->close();
        // The stored place is the corrected one, so the next start needs no correction.
        EXPECT_EQ(placementLines(), QStringList({"0", QString::number(c.expectTop),
                                                 QString::number(c.expectLeft), "4800", "7200"}))
            << name;
        unloadAllWindows();
    }
}

TEST_F(MainWindowSettingsTest, MaximisedReopensMaximisedAndRestoresToItsPlacement) {
    // State 2 is maximised, 1 minimised and 0 normal. The placement lines beside it always
    // describe the normal window.
    writeIni({{4, "2"}});
    MainWindow* f = start();
    EXPECT_TRUE(f->isMaximized());
    f->close();
    // The window never had its normal size on the screen in this run, so these values can only
    // have been carried over from the file.
    EXPECT_EQ(placementLines(), QStringList({"2", "1500", "3000", "4800", "7200"}))
        << "closed maximised without a restore";

    f = start();
    ASSERT_TRUE(f->isMaximized());
    // Restoring has to give the placement from the file, not the maximised size or a default.
    f->showNormal();
    QCoreApplication::processEvents();
    EXPECT_EQ(outerOf(*f), QStringList({"1500", "3000", "4800", "7200"}));
    // Going back to maximised after a restore must not let the screen-filling size reach the
    // placement lines.
    f->showMaximized();
    QCoreApplication::processEvents();
    f->close();
    EXPECT_EQ(placementLines(), QStringList({"2", "1500", "3000", "4800", "7200"}));
}

TEST_F(MainWindowSettingsTest, MaximisedDuringTheRunStoresItsNormalPlacement) {
    writeIni();
    MainWindow* f = start();
    // Moves the window away from the stored place first, so the test can tell the placement of
    // this run from the one in the file.
    outerframe::move(*f, 450, 600);
    QCoreApplication::processEvents();
    f->showMaximized();
    QCoreApplication::processEvents();
    ASSERT_TRUE(f->isMaximized());
    f->close();
    // Top 600 and left 450 are the place held just before maximising.
    EXPECT_EQ(placementLines(), QStringList({"2", "600", "450", "4800", "7200"}));
}

TEST_F(MainWindowSettingsTest, MinimisedStoresOneAndReopensMinimised) {
    writeIni({{4, "1"}});
    MainWindow* f = start();
    EXPECT_TRUE(f->isMinimized());
    // The window is closed without ever being shown at its normal size, so the placement has to
    // survive from the file, as it does for a maximised one.
    f->close();
    EXPECT_EQ(placementLines(), QStringList({"1", "1500", "3000", "4800", "7200"}));
}

TEST_F(MainWindowSettingsTest, AnUnknownStateOpensNormal) {
    writeIni({{4, "5"}});
    MainWindow* f = start();
    EXPECT_FALSE(f->isMinimized() || f->isMaximized());
    f->close();
    // The unknown 5 is not kept: the state written is the one the window really had.
    EXPECT_EQ(placementLines()[0], "0");
}

TEST_F(MainWindowSettingsTest, ThePreviousLayoutIsUpgradedBeforeTheWindowShows) {
    writeIni();
    const QByteArray old = textfile::encodeLines(iniLines().mid(0, 26));
    dir.write("korinto.ini", old);
    // Made by hand instead of through start() of the fixture, which also shows the window; the
    // upgrade must be on the disk before that.
    auto* f = new MainWindow;
    f->start();
    EXPECT_FALSE(f->isVisible());
    // The old bytes must stand unchanged with the new section appended, so the upgrade does not
    // rewrite what was there.
    EXPECT_EQ(dir.read("korinto.ini"), old + textfile::encodeLines(settingsfile::logSection()));
    EXPECT_FALSE(appState().logOutput);
    // The settings of the old part are in force in the same start, not only from the next one.
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Korinto for i-mode(500Bytesまで)"));
}

TEST_F(MainWindowSettingsTest, ADamagedFileStartsAndIsWrittenSoundAtShutDown) {
    // The damage is spread over the placement: control bytes as the state, bytes that are no valid
    // text as top, and ten million nines as left, far too many for an int. What matters is that
    // start-up goes on, with defaults where a value is unusable.
    QByteArray damaged =
        sjis(QStringLiteral("Korinto ver 3.1\r\n\r\n[WindowState]\r\n\x01\x02\r\n"));
    damaged +=
        QByteArray("[Top]\r\n\x81\x20\xff\r\n[Left]\r\n") + QByteArray(10 * 1024 * 1024, '9');
    // The length is given because the text holds NUL bytes, at which a plain C string would end.
    // The file then stops right after a label, without a value or a line end.
    damaged += QByteArray("\r\n[Height]\r\n\0\0\0\r\n[Width]\r\n", 27) + "\xfe\xfe[Log Output]";
    dir.write("korinto.ini", damaged);
    MainWindow* f = start();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Korinto - 文字数制限なし"));
    EXPECT_EQ(appState().maxCharacters, 250);
    f->close();
    const QStringList l = iniLines();
    ASSERT_EQ(l.size(), 36);
    // Parsing the result with the program's own reader shows that the next start gets usable
    // values, not merely that 36 lines exist.
    const settingsfile::Stored back = settingsfile::parse(l);
    using settingsfile::WindowItems;
    // Only the presence of the five placement values is asked for, since their numbers depend on
    // where the window was opened.
    EXPECT_TRUE(back.value(&WindowItems::windowState) && back.value(&WindowItems::top) &&
                back.value(&WindowItems::left) && back.value(&WindowItems::height) &&
                back.value(&WindowItems::width));
    EXPECT_EQ(back.value(&AppState::carrier), Carrier::noLimit());
    EXPECT_EQ(back.value(&AppState::maxCharacters), 250);
    EXPECT_EQ(back.value(&AppState::logMessage), 0);
}

TEST_F(MainWindowSettingsTest, HandEditedFilesReadAndAreWrittenBackWithoutLoss) {
    const QStringList base = iniLinesWith();
    const auto withLines = iniLinesWith;
    // Puts the line end after every line, the last one included, so the same lines can be given in
    // each of the three styles.
    const auto joined = [](const QStringList& lines, const char* end) {
        return cp932::encode(lines.join(QLatin1String(end)) + QLatin1String(end));
    };
    // The size is capped by the whole available desktop, over all screens, and is expected as
    // whole pixels converted back to twips.
    const QSize available = QGuiApplication::primaryScreen()->availableVirtualSize();
    const QString maxHeight = QString::number(twips::fromPixels(available.height()));
    const QString maxWidth = QString::number(twips::fromPixels(available.width()));
    // The minimum as whole pixels cover it.
    const auto shownMinimum = [](int twipsValue) {
        // Rounds up to whole pixels and converts back, because a window cannot be a fraction of a
        // pixel high. At 15 twips a pixel, 100 twips need 7 pixels and come back as 105.
        return QString::number(twips::fromPixels(twips::toPixelsAtLeast(twipsValue)));
    };
    const QString minHeight = shownMinimum(MainWindow::minHeightTwips);
    const QString minWidth = shownMinimum(MainWindow::minWidthTwips);
    // A QLineEdit holds 32767 characters by default and cuts off the rest, so 40000 shows whether
    // the whole subject survives the trip through the box.
    const QString longSubject(40000, u'件');
    // A name an editor saved in another encoding: the invalid bytes go back as they came.
    const QByteArray strangeName = QByteArray("\x8E\x52\xFF\xFE\x93\x63");

    // file is what lies on the disk before the start and rewritten what the close must leave. Line
    // ends become CR LF and impossible sizes are brought into range; everything else, undecodable
    // bytes included, has to come back byte for byte.
    const struct {
        const char* name;
        QByteArray file;
        QByteArray rewritten;
    } cases[] = {
        {"lf_line_ends", joined(base, "\n"), joined(base, "\r\n")},
        {"lone_cr_line_ends", joined(base, "\r"), joined(base, "\r\n")},
        {"bytes_not_in_the_code_page",
         joined(base, "\r\n").replace(sjis(QStringLiteral("山田")), strangeName),
         joined(base, "\r\n").replace(sjis(QStringLiteral("山田")), strangeName)},
        {"a_size_past_the_desktop",
         joined(withLines({{10, "2147483647"}, {12, "2147483647"}}), "\n"),
         joined(withLines({{10, maxHeight}, {12, maxWidth}}), "\r\n")},
        {"no_size", joined(withLines({{10, "0"}, {12, "-7200"}}), "\r\n"),
         joined(withLines({{10, minHeight}, {12, minWidth}}), "\r\n")},
        {"a_subject_longer_than_a_line_edit_holds", joined(withLines({{26, longSubject}}), "\r\n"),
         joined(withLines({{26, longSubject}}), "\r\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write("korinto.ini", c.file);
        MainWindow* f = start();
        EXPECT_EQ(appState().smtpServer, "smtp.example.jp");
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Korinto for i-mode(500Bytesまで)"));
        f->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QByteArray written = dir.read("korinto.ini");
        // The sizes are compared first and the contents only as true or false, so a failure with
        // the 40000-character subject prints two numbers and the first 200 characters, not the
        // whole file.
        EXPECT_EQ(written.size(), c.rewritten.size());
        EXPECT_TRUE(written == c.rewritten) << cp932::decode(written).left(200).toStdString();
    }
}

TEST_F(MainWindowSettingsTest, CharactersWithoutACodePageFormSurviveARestart) {
    // The UTF-8 byte order mark. It heads a file whose text code page 932 cannot hold and tells
    // the reader which of the two encodings follows.
    const QByteArray mark("\xEF\xBB\xBF");
    const struct {
        const char* name;
        QString subject;
        QString body;
        bool marked;
        // In the first row 本文① is 6, the break 2 and the half-width ｱ 1, which makes 9. In the
        // second, 家族 is 4, and the joined family, the break, the flag, the heart and 𠮷 are 2 each,
        // which makes 14: a joined sequence counts as one full-width character.
        const char* count; // line breaks counted
    } cases[] = {
        {"code page 932 only", QStringLiteral("件名①ｱ"), QStringLiteral("本文①\r\nｱ"), false, "9"},
        {"emoji, a sequence, a flag, 𠮷", QStringLiteral("会議😀"),
         QStringLiteral("家族👨‍👩‍👧\r\n🇯🇵❤️𠮷"), true, "14"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeIni();
        // Removes the body left by the row before, so that each row starts with an empty one.
        QFile::remove(dir.file("korinto.dat"));
        MainWindow* f = start();
        control<QLineEdit>(f, "subjectBox")->setText(c.subject);
        control<BodyEdit>(f, "bodyBox")->setText(c.body);
        f->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QByteArray body = dir.read("korinto.dat");
        const QByteArray ini = dir.read("korinto.ini");
        // In the marked row both the subject and the body hold such characters, so both files
        // carry the mark.
        if (c.marked) {
            EXPECT_EQ(body, mark + (c.body + "\r\n").toUtf8());
            EXPECT_TRUE(ini.startsWith(mark + "Korinto ver 3.1\r\n"));
        } else {
            EXPECT_EQ(body, sjis(c.body + "\r\n"));
            EXPECT_EQ(ini, textfile::encodeLines(iniLinesWith({{26, c.subject}})));
        }

        // The second start reads only what the first wrote, so a loss in either direction shows in
        // the boxes or in the count.
        f = start();
        EXPECT_EQ(control<QLineEdit>(f, "subjectBox")->text(), c.subject);
        EXPECT_EQ(control<BodyEdit>(f, "bodyBox")->text(), c.body);
        EXPECT_EQ(control<FigureBox>(f, "byteCounter")->text(), c.count);
        f->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Reading and writing without an edit must settle at once; otherwise a file would change a
        // little with each run.
        EXPECT_EQ(dir.read("korinto.dat"), body) << "the second run changed the body file";
        EXPECT_EQ(dir.read("korinto.ini"), ini) << "the second run changed the settings file";
    }
}

TEST_F(MainWindowSettingsTest, FilesMarkedUtf8ByHandRead) {
    const QByteArray mark("\xEF\xBB\xBF");
    QByteArray ini = mark;
    // The lines end in a bare LF and everything is UTF-8, as an ordinary editor would save them.
    for (const QString& line : iniLinesWith({{24, QStringLiteral("山田 花子")}, {26, "subject"}}))
        ini += line.toUtf8() + "\n";
    dir.write("korinto.ini", ini);
    // The two blank lines at the top and the last line end are dropped here just as for a code
    // page 932 file, and the LF inside becomes CR LF in the body.
    dir.write("korinto.dat", mark + QStringLiteral("\n\n手書き\n二行目〜😀\n").toUtf8());
    MainWindow* f = start();
    EXPECT_EQ(appState().senderName, QStringLiteral("山田 花子"));
    EXPECT_EQ(appState().smtpServer, "smtp.example.jp");
    EXPECT_EQ(control<QLineEdit>(f, "subjectBox")->text(), "subject");
    EXPECT_EQ(control<BodyEdit>(f, "bodyBox")->text(), QStringLiteral("手書き\r\n二行目〜😀"));
    f->close();
    // Written back by the program's own rule: code page 932 for text it can hold.
    EXPECT_EQ(dir.read("korinto.ini"), textfile::encodeLines(iniLinesWith(
                                           {{24, QStringLiteral("山田 花子")}, {26, "subject"}})));
}

TEST_F(MainWindowSettingsTest, AFailedSettingsSaveKeepsTheOldFileWhole) {
    writeIni();
    const QByteArray old = dir.read("korinto.ini");
    MainWindow* f = start();
    // 400 characters take 800 bytes in code page 932, where the subject before had 10. The new
    // file is thus 790 bytes longer than the old one, well past the 16 bytes of room given below.
    control<QLineEdit>(f, "subjectBox")->setText(QString(400, u'長'));
    // The disk gives out after the old file's size: the longer new file cannot be written.
    MessageBoxSpy boxes;
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Linux sends SIGXFSZ when a write passes the size limit, and by default that ends the
    // process. Ignored, the write simply fails with an error, which is the case wanted here.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered, so it can be raised again afterwards. It applies to each
    // file by itself, which leaves the two-byte body file room enough.
    small.rlim_cur = rlim_t(old.size() + 16);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    f->close();
    // The limit and the signal handler belong to the whole process, so both are put back before
    // anything else is checked or written.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(dir.read("korinto.ini"), old);
    // Just the settings file is named; the body was saved without trouble.
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].title, QStringLiteral("Korinto - エラー"));
    EXPECT_TRUE(boxes.boxes[0].text.contains(dir.file("korinto.ini")));
    EXPECT_EQ(dir.read("korinto.dat"), "\r\n") << "shut-down carries on with the body";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2) << "a temporary file was left";
}

// ログの表示 hands the desktop's editor a copy it can read; the real launcher is tried on an X
// display (tests/gui), since the offscreen platform launches nothing.
TEST_F(MainWindowTest, TheLogOpensAsAPrivateReadOnlyUtf8CopyAndStaysAsItWas) {
    // Code page 932 with CR LF, a wave dash and half-width kana: text that an editor expecting
    // UTF-8 would show garbled.
    const QByteArray log = sjis("Date   : 2026/12/22 1:37:21\r\nTo     : 山田@example.jp\r\n"
                                "Message: \r\n～ﾃｽﾄ\r\n");
    dir.write("mail.log", log);
    MainWindow* f = start();
    // Stands in for the desktop's editor and records the paths it is handed.
    EditorSpy editor;
    control<QAction>(f, "logAction")->trigger();
    ASSERT_EQ(editor.paths.size(), 1);
    const QFileInfo copy(editor.paths[0]);
    EXPECT_EQ(copy.fileName(), "mail.log");
    // The copy may not lie beside the log, where it would be taken for one of the program's own
    // files.
    EXPECT_NE(copy.absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
    // The mode bits (not what this user, perhaps root, may do).
    const auto mode = [](const QFileInfo& info) { return info.permissions() & 0x7077; };
    EXPECT_EQ(mode(copy), QFileDevice::ReadOwner) << "read-only, its owner's alone";
    // The folder needs write and enter rights for its owner so that the copy can be made and later
    // removed, but nobody else gets in.
    EXPECT_EQ(mode(QFileInfo(copy.absolutePath())),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile in(copy.absoluteFilePath());
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    // The copy has plain LF line ends. Both sides are turned into std::string so that a failure
    // prints readable text.
    EXPECT_EQ(QString::fromUtf8(in.readAll()).toStdString(),
              QStringLiteral("Date   : 2026/12/22 1:37:21\nTo     : 山田@example.jp\n"
                             "Message: \n～ﾃｽﾄ\n")
                  .toStdString());
    EXPECT_EQ(dir.read("mail.log"), log) << "the log keeps its code page 932 bytes";

    // A second look shows the log as it is then; a log deleted meanwhile shows empty.
    QFile::remove(dir.file("mail.log"));
    // The entry is still enabled from start-up, so it can be chosen after the file is gone.
    // Looking must not create the log anew.
    control<QAction>(f, "logAction")->trigger();
    ASSERT_EQ(editor.paths.size(), 2);
    EXPECT_EQ(QFileInfo(editor.paths[1]).size(), 0);
    EXPECT_FALSE(dir.exists("mail.log"));

    control<QPushButton>(f, "exitButton")->click();
    // The folder is checked rather than the file, so nothing of the private copy is left behind,
    // not even an empty directory.
    EXPECT_FALSE(QFileInfo::exists(copy.absolutePath())) << "the copy goes at shut-down";
}

TEST_F(MainWindowTest, ItsLinksGiveTheOpenWindowElseAFreshOne) {
    MainWindow* f = showMainWindow();
    WindowLinks* links = WindowLinks::of(f);
    ASSERT_NE(links, nullptr);
    EnvironmentDialog* made = links->environmentDialog();
    EXPECT_EQ(links->environmentDialog(), made) << "an open window is given again, not made anew";
    // Loads the dialog before unloading it, so that it passes through a full life before the link
    // is asked again.
    made->load();
    made->unload();
    EXPECT_NE(links->environmentDialog(), made) << "an unloaded window is gone";
    // The last question to links has made another dialog, which goes together with the main window
    // here.
    unloadAllWindows();
}

} // namespace
