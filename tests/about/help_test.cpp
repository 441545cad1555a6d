// The help entry: the guide beside the executable in the editor, or a message when it is missing.
#include "app/main_window.h"

#include "platform/app_dir.h"
#include "program.h"
#include "support/test_support.h"

#include <QAction>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Triggers the main window's help action and checks which path reaches the editor or which message
// box appears instead. The fixture makes a temporary program folder and starts the main window; a
// test then puts korinto.txt in place, or points the program folder elsewhere, and clicks. A spy
// is set up before the click it records. One test stands apart and reads the shipped guide from
// the source tree.
class HelpTest : public ::testing::Test {
protected:
    TempAppDir dir;
    MainWindow* main = nullptr;

    void SetUp() override { main = startMainWindow(); }
};

TEST_F(HelpTest, EveryClickLooksForTheFileAgain) {
    MessageBoxSpy boxes;
    EditorSpy editor;
    control<QAction>(main, "helpAction")->trigger();
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("ヘルプファイルが見つかりません。"));
    EXPECT_EQ(boxes.boxes[0].title, "Korinto");
    EXPECT_TRUE(editor.paths.isEmpty());

    // Written after a failed click on the same window, so a result remembered from that click
    // would fail here.
    dir.write("korinto.txt", "guide\r\n");
    control<QAction>(main, "helpAction")->trigger();
    control<QAction>(main, "helpAction")->trigger();
    EXPECT_EQ(editor.paths, QStringList({dir.file("korinto.txt"), dir.file("korinto.txt")}))
        << "each click opens one more editor";
    EXPECT_EQ(boxes.boxes.size(), 1);
}

TEST_F(HelpTest, APathWithBlanksIsHandedOverWhole) {
    QTemporaryDir base;
    // A path cut at its blanks would arrive as several pieces instead of one.
    const QString folder = base.filePath(QStringLiteral("my programs/Korinto 3.1"));
    ASSERT_TRUE(QDir().mkpath(folder));
    appdir::setOverride(folder);
    QFile guide(folder + "/korinto.txt");
    ASSERT_TRUE(guide.open(QIODevice::WriteOnly));
    guide.close();
    EditorSpy editor;
    control<QAction>(main, "helpAction")->trigger();
    EXPECT_EQ(editor.paths, QStringList({folder + "/korinto.txt"}));
}

TEST_F(HelpTest, AFolderOfThatNameIsNoHelpFile) {
    // A folder passes a bare check for existence, so the lookup has to tell files from folders.
    QDir(dir.path()).mkdir("korinto.txt");
    MessageBoxSpy boxes;
    control<QAction>(main, "helpAction")->trigger();
    EXPECT_EQ(boxes.texts(), QStringList({QStringLiteral("ヘルプファイルが見つかりません。")}));
}

TEST_F(HelpTest, ASystemInstallsGuideIsFoundInItsDataFolder) {
    QTemporaryDir prefix;
    const QString bin = prefix.filePath("bin"), share = prefix.filePath("share/korinto");
    ASSERT_TRUE(QDir().mkpath(bin) && QDir().mkpath(share));
    appdir::setOverride(bin);
    QFile installed(share + "/korinto.txt");
    ASSERT_TRUE(installed.open(QIODevice::WriteOnly));
    installed.close();
    EditorSpy editor;
    // Only the share folder holds a guide at this click; at the second click both folders do.
    control<QAction>(main, "helpAction")->trigger();
    // Beside the executable comes first.
    QFile beside(bin + "/korinto.txt");
    ASSERT_TRUE(beside.open(QIODevice::WriteOnly));
    beside.close();
    control<QAction>(main, "helpAction")->trigger();
    EXPECT_EQ(editor.paths, QStringList({share + "/korinto.txt", bin + "/korinto.txt"}));
}

TEST(HelpFile, TheShippedGuideIsUtf8Japanese) {
    QFile f(QStringLiteral(KORINTO_SOURCE_DIR "/resources/korinto.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const QString text = QString::fromUtf8(bytes);
    // Bytes that are not UTF-8 decode to U+FFFD, which encodes differently, so they cannot survive
    // the round trip.
    EXPECT_EQ(text.toUtf8(), bytes) << "not valid UTF-8";
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    for (const char* topic :
         {"i-mode", "改行", "メールの設定", "アドレス帳", "mail.log", "korinto.ini"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(topic))) << topic;
}

} // namespace
