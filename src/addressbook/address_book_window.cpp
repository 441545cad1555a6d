// The address book window's layout, loading, saving and commands.
#include "addressbook/address_book_window.h"

#include "app/app_state.h"
#include "app/main_window.h"
#include "platform/direct_input_line_edit.h"
#include "platform/etched_line.h"
#include "platform/icon.h"
#include "platform/text_file.h"
#include "platform/twips.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>

namespace {

constexpr int clientWidth = 5565;
constexpr int clientHeight = 3945;

QPushButton* makeButton(const QString& caption, int left, int top, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setGeometry(twips::rect(left, top, 975, 375));
    // No button of this window is the default one, so Enter presses none.
    button->setAutoDefault(false);
    return button;
}

// One entry of the list. A field read from the file stays the file's bytes, shared with every
// other entry, and is decoded only when something asks for its text: a full book fills the list
// with no allocation per field, and an unchanged field is written back byte for byte (also when
// it is not valid code page 932).
class EntryItem : public QTreeWidgetItem {
public:
    struct Field {
        QByteArray source; // the bytes the field lies in, when it comes from a file
        addressbook::FieldSpan span;
        QString text; // typed text otherwise
        QByteArrayView bytes() const {
            return QByteArrayView(source).sliced(span.start, span.length);
        }
        QString shown() const { return source.isNull() ? text : addressbook::decodeField(bytes()); }
    };

    EntryItem()
        : QTreeWidgetItem(UserType) {
        setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren);
    }
    EntryItem(const QByteArray& file, const addressbook::EntrySpans& spans)
        : EntryItem() {
        fields[0] = {file, spans.name, {}};
        fields[1] = {file, spans.address, {}};
    }
    explicit EntryItem(const addressbook::Entry& e)
        : EntryItem() {
        fields[0] = fieldOf(e.name, e.rawName);
        fields[1] = fieldOf(e.address, e.rawAddress);
    }

    QVariant data(int column, int role) const override {
        if ((column == 0 || column == 1) && (role == Qt::DisplayRole || role == Qt::EditRole))
            return fields[column].shown();
        return QTreeWidgetItem::data(column, role);
    }

    void setData(int column, int role, const QVariant& value) override {
        if ((column == 0 || column == 1) && (role == Qt::DisplayRole || role == Qt::EditRole)) {
            fields[column] = {{}, {}, value.toString()};
            changed();
            return;
        }
        QTreeWidgetItem::setData(column, role, value);
    }

    // The entry as the file will hold it: fields from a file as their bytes.
    addressbook::Entry entryForFile() const {
        addressbook::Entry e;
        if (fields[0].source.isNull())
            e.name = fields[0].text;
        else
            e.rawName = fields[0].bytes().toByteArray();
        if (fields[1].source.isNull())
            e.address = fields[1].text;
        else
            e.rawAddress = fields[1].bytes().toByteArray();
        return e;
    }

    void changed() {
        // A change reaches the view for as many columns as the general item holds values; it
        // learns of both columns only once one of them is changed.
        if (columnCount() < 2) QTreeWidgetItem::setData(1, columnsRole, QVariant());
        emitDataChanged();
    }

    Field fields[2];

private:
    static constexpr int columnsRole = Qt::UserRole + 1;

    static Field fieldOf(const QString& text, const QByteArray& raw) {
        if (raw.isEmpty()) return {{}, {}, text};
        return {raw, {0, raw.size()}, {}};
    }
};

EntryItem* asEntry(QTreeWidgetItem* item) {
    return static_cast<EntryItem*>(item);
}

} // namespace

std::pair<float, float> addressColumnWidths(int listWidthTwips) {
    const float width = float(listWidthTwips);
    return {width / 2.0f - 50.0f, width / 2.0f};
}

Form5::Form5() {
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral("Korinto - アドレス帳"));
    setWindowIcon(appicon::icon());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    // Made in tab order.
    Command1 = makeButton(QStringLiteral("追加"), 4440, 240, this);
    Command2 = makeButton(QStringLiteral("削除"), 4440, 1200, this);
    Command3 = makeButton(QStringLiteral("↑上へ"), 4440, 1920, this);
    Command4 = makeButton(QStringLiteral("↓下へ"), 4440, 2400, this);
    Command5 = makeButton(QStringLiteral("閉じる"), 4440, 3480, this);
    Command6 = makeButton(QStringLiteral("選択"), 3240, 3480, this);

    ListView1 = new QTreeWidget(this);
    ListView1->setGeometry(twips::rect(120, 120, 4215, 3015));
    ListView1->setRootIsDecorated(false);
    ListView1->setItemsExpandable(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setSortingEnabled(false);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setAllColumnsShowFocus(true);
    ListView1->header()->setStretchLastSection(false);
    ListView1->header()->setSectionsMovable(false);
    ListView1->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    Command7 = makeButton(QStringLiteral("編集"), 4440, 720, this);

    Line1 = new EtchedLine(EtchedLine::Shadow, this);
    Line1->setTwips(0, 3240, 5520);
    Line2 = new EtchedLine(EtchedLine::Highlight, this);
    Line2->setTwips(0, 3255, 5520);

    setTabOrder(Command1, Command2);
    setTabOrder(Command2, Command3);
    setTabOrder(Command3, Command4);
    setTabOrder(Command4, Command5);
    setTabOrder(Command5, Command6);
    setTabOrder(Command6, ListView1);
    setTabOrder(ListView1, Command7);

    setClientSizeTwips(clientWidth, clientHeight);
    setFixedSize(size());

    connect(Command1, &QPushButton::clicked, this, &Form5::Command1_Click);
    connect(Command7, &QPushButton::clicked, this, &Form5::Command7_Click);
    connect(Command2, &QPushButton::clicked, this, &Form5::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &Form5::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &Form5::Command4_Click);
    connect(Command6, &QPushButton::clicked, this, &Form5::Command6_Click);
    connect(Command5, &QPushButton::clicked, this, &Form5::Command5_Click);
}

QTreeWidgetItem* Form5::selectedEntry() const {
    const QList<QTreeWidgetItem*> selected = ListView1->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

QList<addressbook::Entry> Form5::entries() const {
    QList<addressbook::Entry> out;
    const int count = ListView1->topLevelItemCount();
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QTreeWidgetItem* item = ListView1->topLevelItem(i);
        out.append({item->text(0), item->text(1)});
    }
    return out;
}

void Form5::appendEntry(const addressbook::Entry& entry) {
    ListView1->addTopLevelItem(new EntryItem(entry));
}

void Form5::Form_Load() {
    if (const Form1* main = Form::loaded<Form1>()) centreOver(*main, false);

    ListView1->setHeaderLabels({QStringLiteral("名前"), QStringLiteral("メールアドレス")});
    const auto [nameWidth, addressWidth] =
        addressColumnWidths(twips::fromPixels(ListView1->width()));
    ListView1->setColumnWidth(0, twips::toPixels(nameWidth));
    ListView1->setColumnWidth(1, twips::toPixels(addressWidth));

    // All items are made first and added at once: one insertion instead of one per entry.
    const auto bytes = textfile::readBytes(Module1::state().strAddressPath);
    if (!bytes) return;
    const QList<addressbook::EntrySpans> spans = addressbook::scan(*bytes);
    QList<QTreeWidgetItem*> items;
    items.reserve(spans.size());
    for (const addressbook::EntrySpans& s : spans)
        items.append(new EntryItem(*bytes, s));
    ListView1->addTopLevelItems(items);
}

void Form5::Form_QueryUnload() {
    QList<addressbook::Entry> book;
    const int count = ListView1->topLevelItemCount();
    book.reserve(count);
    for (int i = 0; i < count; ++i)
        book.append(asEntry(ListView1->topLevelItem(i))->entryForFile());
    addressbook::write(Module1::state().strAddressPath, book);
}

void Form5::Command1_Click() {
    if (Form* dialog = Form::named(QStringLiteral("Form6"))) dialog->showModal();
}

void Form5::Command7_Click() {
    if (!selectedEntry()) return;
    if (Form* dialog = Form::named(QStringLiteral("Form7"))) dialog->showModal();
}

void Form5::Command2_Click() {
    QTreeWidgetItem* item = selectedEntry();
    if (!item) return;
    delete item;
    // Nothing is selected afterwards, so a second 削除 cannot take a neighbour by surprise.
    ListView1->clearSelection();
}

void Form5::Command3_Click() {
    moveSelected(-1);
}
void Form5::Command4_Click() {
    moveSelected(1);
}

void Form5::moveSelected(int offset) {
    QTreeWidgetItem* item = selectedEntry();
    if (!item) return;
    const int target = ListView1->indexOfTopLevelItem(item) + offset;
    if (target < 0 || target >= ListView1->topLevelItemCount()) return;
    QTreeWidgetItem* neighbour = ListView1->topLevelItem(target);
    std::swap(asEntry(item)->fields, asEntry(neighbour)->fields);
    asEntry(item)->changed();
    asEntry(neighbour)->changed();
    ListView1->setCurrentItem(neighbour);
    ListView1->scrollToItem(neighbour);
    ListView1->setFocus();
}

void Form5::Command6_Click() {
    const QTreeWidgetItem* item = selectedEntry();
    if (!item) return;
    if (Form1* main = Form::loaded<Form1>()) main->Text3->setText(item->text(1));
    unload();
}

void Form5::Command5_Click() {
    unload();
}
