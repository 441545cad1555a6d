// The lines shown for an outcome: what the user reads for each kind of failure.
#include "send/mail_transport.h"

#include "qt_printing.h"
#include <gtest/gtest.h>

namespace {

using mailtransport::SendOutcome;
using mailtransport::Unsendable;
using smtp::Failure;
using smtp::Step;

// Builds send outcomes by hand and compares the lines made from them with the exact texts a user
// should read. refusal, failure and unsendable fill in the three kinds of failed outcome, a table
// pairs each with its lines, and one parameterised test goes through the table. refusal obtains
// its status from mailtransport::enhancedStatusOf, which has a test of its own at the end, so a
// mistake there can also show up as a wrong hint in the table.
const char* const sendLater = "しばらくしてから送り直してください";
const char* const turnOnLogin = "メールの設定で「SMTP認証を使う」をオンにしてください";

// A refusal by the server at a step, as the transport fills it in.
SendOutcome refusal(Step step, const char* reply, const char* recipient = "", bool login = false) {
    SendOutcome o;
    o.failure = Failure::Refused;
    o.step = step;
    o.replyText = QString::fromUtf8(reply);
    // "450 4.7.1 please try again later" gives 450; text that isn't a number would give 0.
    o.replyCode = o.replyText.left(3).toInt();
    // Only the first line of the reply counts: "550-5.7.1 first words" yields 5.7.1, whatever the
    // second line says.
    o.enhancedStatus =
        mailtransport::enhancedStatusOf(o.replyCode, o.replyText.section(u'\n', 0, 0));
    // Left empty, it makes the first line speak of the server alone; when set, the address appears
    // in that line.
    o.refusedRecipient = QString::fromUtf8(recipient);
    // A login already made suppresses the advice to turn login on, as the row
    // RelayDeniedWithALoginGivesNoHint shows.
    o.loginUsed = login;
    return o;
}

// The code and reply can be left over from an earlier success. With "250 ok" and NoReply the
// expected text mentions neither, since those words don't explain the failure.
SendOutcome failure(Failure why, int code = 0, const char* reply = "") {
    SendOutcome o;
    o.failure = why;
    o.replyCode = code;
    o.replyText = QString::fromUtf8(reply);
    return o;
}

// No code or reply is set, because the mail was refused before any server could answer.
SendOutcome unsendable(Unsendable why) {
    SendOutcome o;
    o.unsendable = why;
    return o;
}

// The label also becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores. An empty list of lines means that nothing is shown.
struct Case {
    const char* label;
    SendOutcome outcome;
    std::vector<const char*> lines;
};

// GoogleTest finds this through the namespace of Case, so it has to stay beside the type;
// otherwise failures would print raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.label;
}

class ReasonLinesTest : public ::testing::TestWithParam<Case> {};

TEST_P(ReasonLinesTest, SayWhatHappenedAndWhatToDo) {
    QStringList expected;
    for (const char* line : GetParam().lines)
        expected << QString::fromUtf8(line);
    // Order and number of lines count too, so an extra or missing hint fails.
    EXPECT_EQ(mailtransport::reasonLines(GetParam().outcome), expected);
}

// Longer than what is shown of a reply, so its row ends in an ellipsis. The Japanese row checks
// that the cut respects characters: 44 kana and seven whole emoji remain, with no half of a
// surrogate pair.
const QString longWords = QString(70, u'x');

// A 4xx refusal is worded as temporary and advises sending later, unless the login advice takes
// its place, as for the relay refusal with 454. Login advice needs a refusal at the sender or
// recipient step, no login so far, and a sign of policy: code 530, a status such as 5.7.1, or
// words such as "Access denied". The same signs at the greeting or at the message give no advice.
// The server's words are shown without code and control characters, and a reply of just "550" adds
// no second line.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReasonLinesTest,
    ::testing::Values(
        Case{"Accepted",
             [] {
                 // Built in place because none of the helpers sets accepted. The reply is filled
                 // in to show that an accepted mail gives no lines even when the server said
                 // something.
                 SendOutcome o;
                 o.accepted = true;
                 o.replyCode = 250;
                 o.replyText = "250 queued";
                 return o;
             }(),
             {}},
        Case{"Greylisted",
             refusal(Step::Sender, "450 4.7.1 please try again later"),
             {"サーバーが一時的に受け付けませんでした (450)",
              "サーバーの応答: 4.7.1 please try again later", sendLater}},
        Case{"RefusedAtTheGreeting",
             refusal(Step::Greeting, "554 5.7.1 Access denied"),
             {"サーバーが受け付けませんでした (554)", "サーバーの応答: 5.7.1 Access denied"}},
        Case{"LoginRequired",
             refusal(Step::Sender, "530 5.7.0 Authentication required"),
             {"サーバーが受け付けませんでした (530)",
              "サーバーの応答: 5.7.0 Authentication required", turnOnLogin}},
        Case{
            "SubmissionPortWithoutLogin",
            refusal(Step::Sender, "554 Access denied"),
            {"サーバーが受け付けませんでした (554)", "サーバーの応答: Access denied", turnOnLogin}},
        Case{"RelayDeniedTemporarily",
             refusal(Step::Recipient, "454 4.7.1 <you@example.net>: Relay access denied",
                     "you@example.net"),
             {"サーバーが you@example.net を一時的に受け付けませんでした (454)",
              "サーバーの応答: 4.7.1 <you@example.net>: Relay access denied", turnOnLogin}},
        Case{"PolicyRefusalByEnhancedStatus",
             refusal(Step::Recipient, "550 5.7.1 not allowed", "you@example.net"),
             {"サーバーが you@example.net を受け付けませんでした (550)",
              "サーバーの応答: 5.7.1 not allowed", turnOnLogin}},
        Case{"NoSuchUser",
             refusal(Step::Recipient, "550 5.1.1 no such user", "b@example.net"),
             {"サーバーが b@example.net を受け付けませんでした (550)",
              "サーバーの応答: 5.1.1 no such user"}},
        Case{"RelayDeniedWithALoginGivesNoHint",
             refusal(Step::Recipient, "554 5.7.1 Relay access denied", "b@example.net", true),
             {"サーバーが b@example.net を受け付けませんでした (554)",
              "サーバーの応答: 5.7.1 Relay access denied"}},
        Case{"PolicyWordsAtTheMessageGiveNoHint",
             refusal(Step::Message, "554 5.7.1 relay of spam refused"),
             {"サーバーが受け付けませんでした (554)",
              "サーバーの応答: 5.7.1 relay of spam refused"}},
        Case{"TemporaryAtTheMessage",
             refusal(Step::Message, "451 4.3.0 queue full"),
             {"サーバーが一時的に受け付けませんでした (451)", "サーバーの応答: 4.3.0 queue full",
              sendLater}},
        Case{"ClassMismatchIsNoEnhancedStatus",
             refusal(Step::Sender, "550 4.7.1 odd"),
             {"サーバーが受け付けませんでした (550)", "サーバーの応答: 4.7.1 odd"}},
        Case{"FirstLineOfSeveral",
             refusal(Step::Sender, "550-5.7.1 first words\n550 5.7.1 second words"),
             {"サーバーが受け付けませんでした (550)", "サーバーの応答: 5.7.1 first words",
              turnOnLogin}},
        Case{"ControlCharactersDropped",
             refusal(Step::Message, "554 \x1b[2Jcleared\tscreen\x07\xe2\x80\xae"),
             {"サーバーが受け付けませんでした (554)", "サーバーの応答: [2Jcleared screen"}},
        Case{"LongWordsCut",
             refusal(Step::Message, ("554 " + longWords.toStdString()).c_str()),
             {"サーバーが受け付けませんでした (554)",
              "サーバーの応答: xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx…"}},
        Case{
            "LongJapaneseCutOnAWholeCharacter",
            refusal(Step::Message,
                    "554 "
                    "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよら"
                    "りるれろわ😀😀😀😀😀😀😀😀😀😀"),
            {"サーバーが受け付けませんでした (554)",
             "サーバーの応答: "
             "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりる"
             "れろわ😀😀😀😀😀😀😀…"}},
        Case{"CodeAlone",
             refusal(Step::Recipient, "550", "b@example.net"),
             {"サーバーが b@example.net を受け付けませんでした (550)"}},
        Case{"LoginRefused",
             failure(Failure::Login, 535, "535 5.7.8 bad credentials"),
             {"認証に失敗しました (535)", "サーバーの応答: 5.7.8 bad credentials"}},
        Case{
            "StartTlsRefused",
            failure(Failure::StartTlsRefused, 454, "454 TLS not available due to temporary reason"),
            {"サーバーが暗号化 (STARTTLS) を断りました (454)",
             "サーバーの応答: TLS not available due to temporary reason", sendLater}},
        Case{"NoConnection", failure(Failure::Connect), {"サーバーに接続できません"}},
        Case{"SilenceAfterAnOk",
             failure(Failure::NoReply, 250, "250 ok"),
             {"サーバーが応答しません"}},
        Case{"DroppedAfterAnOk",
             failure(Failure::Dropped, 354, "354 go ahead"),
             {"サーバーとの接続が切れました"}},
        Case{"Abandoned", failure(Failure::Abandoned), {"送信を中止しました"}},
        Case{"BadServer", unsendable(Unsendable::Server), {"SMTPサーバの指定を使えません"}},
        Case{"BadRecipient",
             unsendable(Unsendable::Recipient),
             {"送信先のメールアドレスを使えません"}},
        Case{"BadSender", unsendable(Unsendable::Sender), {"あなたのメールアドレスを使えません"}},
        Case{"Nul", unsendable(Unsendable::Nul), {"件名か本文に使えない文字 (NUL) があります"}}),
    [](const auto& info) { return std::string(info.param.label); });

// The first digit of the status must equal that of the code, so 550 with 4.7.1 gives an empty
// result. The status must follow the code directly, after a blank or a hyphen, and end at a blank
// or the end of the line: "5.1.1x" is refused, and so is the four-digit part in "5.1234.1".
TEST(EnhancedStatusTest, OnlyAStatusOfTheReplysClassRightAfterTheCode) {
    const struct {
        int code;
        const char* line;
        const char* status;
    } cases[] = {
        {550, "550 5.1.1 no such user", "5.1.1"},
        {450, "450-4.7.1 greylisted", "4.7.1"},
        {554, "554 5.7.1", "5.7.1"},
        {550, "550 4.7.1 odd", ""},
        {550, "550 no such user 5.1.1", ""},
        {550, "550 5.1.1x", ""},
        {550, "550 5.1234.1 long", ""},
        {250, "250 2.0.0 ok", "2.0.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mailtransport::enhancedStatusOf(c.code, c.line), c.status) << c.line;
}

} // namespace
