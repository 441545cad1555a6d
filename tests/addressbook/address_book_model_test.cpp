// The address book's list model: fields kept through every edit, the signals a view relies on,
// and when the file's own bytes still hold the book.
#include "addressbook/address_book_model.h"

#include "support/test_support.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>

namespace {

using addressbook::Entry;

// Collects what Qt's model tester finds wrong instead of letting it pass as a log line.
class ModelFaults {
public:
    ModelFaults()
        : previous_(qInstallMessageHandler(&ModelFaults::record)) {
        faults().clear();
    }
    ~ModelFaults() { qInstallMessageHandler(previous_); }
    static QStringList& faults() {
        static QStringList list;
        return list;
    }

private:
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (type != QtDebugMsg && qstrcmp(context.category, "qt.modeltest") == 0)
            faults().append(text);
    }
    QtMessageHandler previous_;
};

QList<Entry> shown(const AddressBookModel& model) {
    QList<Entry> entries;
    for (int row = 0; row < model.rowCount(); ++row)
        entries.append({model.index(row, AddressBookModel::NameColumn).data().toString(),
                        model.index(row, AddressBookModel::AddressColumn).data().toString()});
    return entries;
}

TEST(AddressBookModel, EditsKeepEveryFieldAndTellTheViewRight) {
    const QByteArray utf8Name = "\"" + QStringLiteral("あいう").toUtf8() + "\",\"u@x\"\r\n";
    ModelFaults faults;
    AddressBookModel model;
    QAbstractItemModelTester tester(&model,
                                    QAbstractItemModelTester::FailureReportingMode::Warning);

    // Hand-edited: a field outside the code page, a nameless entry, a blank line.
    model.take(*AddressBookModel::list(utf8Name + "\"\",\"n@x\"\r\n\r\n\"b\",\"b@x\"\r\n"));
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(shown(model)[1], (Entry{"", "n@x"}));
    EXPECT_FALSE(model.unchangedFile());

    model.appendEntry({QStringLiteral("山田〜"), "y@x"});
    model.exchange(0, 3);
    model.setEntry(2, "c", "c@x");
    EXPECT_TRUE(model.setData(model.index(2, AddressBookModel::NameColumn), "d"));
    EXPECT_TRUE(model.removeRows(1, 1));
    model.appendEntry({"e", "e@x"});

    const QList<Entry> entries = shown(model);
    ASSERT_EQ(entries.size(), 4);
    // A typed wave dash stays the character typed, not the code page's own form of it.
    EXPECT_EQ(entries[0], (Entry{QStringLiteral("山田〜"), "y@x"}));
    EXPECT_EQ(entries[1], (Entry{"d", "c@x"}));
    EXPECT_TRUE(entries[2].name.contains(QChar(0xFFFD)));
    EXPECT_EQ(entries[3], (Entry{"e", "e@x"}));
    EXPECT_EQ(addressbook::format(model.entriesForFile()),
              sjis(QStringLiteral("\"山田〜\",\"y@x\"\r\n\"d\",\"c@x\"\r\n")) + utf8Name +
                  "\"e\",\"e@x\"\r\n");
    EXPECT_EQ(faults.faults().join(u'\n').toStdString(), "");
}

TEST(AddressBookModel, TheFileHoldsTheBookUntilTheFirstChange) {
    const QByteArray asWritten = addressbook::format({{"a", "1"}, {"", "2"}, {"c", ""}});
    AddressBookModel model;
    model.take(*AddressBookModel::list(asWritten));
    ASSERT_TRUE(model.unchangedFile());
    EXPECT_EQ(*model.unchangedFile(), asWritten);
    model.exchange(0, 0); // no change at all
    EXPECT_TRUE(model.unchangedFile());
    model.exchange(0, 1);
    model.exchange(0, 1); // back as it was, yet changed
    EXPECT_FALSE(model.unchangedFile());

    AddressBookModel empty;
    empty.take(*AddressBookModel::list({}));
    EXPECT_FALSE(empty.unchangedFile());
}

// A book listed beforehand (on the reading thread) is the whole book in the model that takes it,
// and a listing no longer wanted stops within a piece of the book.
TEST(AddressBookModel, ABookListedBeforehandIsTheBookAndAnAbandonedListingGivesNothing) {
    QList<Entry> entries;
    for (int i = 0; i < 70000; ++i)
        entries.append({QStringLiteral("名前%1").arg(i), QStringLiteral("u%1@x").arg(i)});
    const QByteArray file = addressbook::format(entries);

    ModelFaults faults;
    AddressBookModel model;
    QAbstractItemModelTester tester(&model,
                                    QAbstractItemModelTester::FailureReportingMode::Warning);
    model.appendEntry({"typed", "t@x"}); // gone: the listing takes the place of what was listed
    auto listing = AddressBookModel::list(file);
    ASSERT_TRUE(listing);
    model.take(std::move(*listing));
    ASSERT_EQ(model.rowCount(), entries.size());
    EXPECT_EQ(model.text(69999, AddressBookModel::NameColumn), QStringLiteral("名前69999"));
    ASSERT_TRUE(model.unchangedFile());
    EXPECT_EQ(*model.unchangedFile(), file);
    EXPECT_EQ(faults.faults().join(u'\n').toStdString(), "");

    const std::atomic<bool> abandoned = true;
    EXPECT_FALSE(AddressBookModel::list(file, {}, &abandoned));
}

} // namespace
