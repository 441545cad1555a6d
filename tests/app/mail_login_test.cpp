// Which logins the secret store is asked for: only one the file of kept logins names. These run
// without a store, so a question shows as a store that failed.
#include "app/mail_login.h"

#include "platform/codepage.h"
#include "support/test_support.h"

#include <QDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace {

maillogin::Found find(const QString& server, const QString& address) {
    std::optional<maillogin::Found> found;
    QObject context;
    maillogin::findLater(server, address, &context, [&](const maillogin::Found& f) { found = f; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return found.has_value(); }, 5000));
    return found.value_or(maillogin::Found{});
}

struct KeptLogins {
    const char* name;
    std::function<void(const TempAppDir&)> arrange;
    bool asksStore;
};

void PrintTo(const KeptLogins& c, std::ostream* os) {
    *os << c.name;
}

class KeptLoginsTest : public ::testing::TestWithParam<KeptLogins> {};

TEST_P(KeptLoginsTest, TheStoreIsAskedOnlyForANamedLoginAndADamagedFileIsNone) {
    TempAppDir dir;
    MessageBoxSpy boxes;
    GetParam().arrange(dir);
    const maillogin::Found found = find(" smtp.example.jp", "me@example.jp ");
    EXPECT_EQ(found.storeFailed, GetParam().asksStore);
    EXPECT_FALSE(found.login);
    EXPECT_FALSE(found.thisRunOnly);
    EXPECT_EQ(boxes.texts(), QStringList()) << "a damaged file is no error";
}

const KeptLogins keptLogins[] = {
    {"NoFile", [](const TempAppDir&) {}, false},
    {"AnotherLogin",
     [](const TempAppDir& d) {
         d.write(maillogin::keptLoginsFile, "smtp smtp.example.jp other@example.jp\r\n");
     },
     false},
    {"Damaged",
     [](const TempAppDir& d) {
         d.write(maillogin::keptLoginsFile, QByteArray("\x81\xff\0smtp\r\x82\n", 11));
     },
     false},
    {"FolderInItsPlace",
     [](const TempAppDir& d) { QDir(d.path()).mkdir(maillogin::keptLoginsFile); }, false},
    {"ThisLogin",
     [](const TempAppDir& d) {
         d.write(maillogin::keptLoginsFile,
                 "smtp smtp.example.jp other@example.jp\r\nsmtp smtp.example.jp me@example.jp\n");
     },
     true},
};

INSTANTIATE_TEST_SUITE_P(Files, KeptLoginsTest, ::testing::ValuesIn(keptLogins),
                         [](const auto& info) { return std::string(info.param.name); });

// A login kept while no store answers lasts for this run, is given before any store is asked,
// and leaves no file; forgetting it asks nothing either.
TEST(MailLoginTest, WithoutAStoreTheLoginLastsForThisRunAndLeavesNoFile) {
    TempAppDir dir;
    const QString server = QStringLiteral("smtp.example.jp");
    maillogin::keep(server, "me@example.jp", {"taro", "pw"});
    EXPECT_TRUE(find(server, "me@example.jp").login) << "given while the store is asked";
    ASSERT_TRUE(QTest::qWaitFor([&] { return find(server, "me@example.jp").thisRunOnly; }, 5000));
    const maillogin::Found found = find(server, "me@example.jp");
    ASSERT_TRUE(found.login);
    EXPECT_EQ(found.login->user, "taro");
    EXPECT_FALSE(found.storeFailed);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    maillogin::forget(server, "me@example.jp");
    EXPECT_FALSE(find(server, "me@example.jp").login);
}

} // namespace
