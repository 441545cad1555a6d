// Opening and saving a full address book, in alternated pairs: the book window reading, listing
// and showing its file against a bare program of the same kind that reads the same file, decodes it
// from code page 932 and fills a plain list model; and saving the book after one entry changed.
#include "addressbook/address_book_model.h"
#include "addressbook/address_book_window.h"
#include "app/app_state.h"
#include "platform/codepage.h"
#include "platform/ui_services.h"
#include "program.h"
#include "support/pairs.h"
#include "support/sample_text.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTreeView>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iconv.h>
#include <memory>

namespace {

// glibc's iconv, opened once for each direction, as a bare program would use it.
class Iconv {
public:
    Iconv(const char* to, const char* from)
        : cd_(iconv_open(to, from)) {}
    ~Iconv() {
        if (ok()) iconv_close(cd_);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts all of in into out, which has room for it; what cannot be converted is passed
    // over unit by unit, each leaving the given replacement. Returns the bytes written.
    size_t convert(const char* in, size_t inLeft, char* out, size_t outLeft, size_t unit,
                   QByteArrayView replacement) {
        const size_t room = outLeft;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* inPtr = const_cast<char*>(in);
        while (inLeft > 0) {
            if (iconv(cd_, &inPtr, &inLeft, &out, &outLeft) != size_t(-1)) break;
            if (errno == E2BIG) break; // cannot happen: out has room for all of in
            const size_t skipped = std::min(unit, inLeft);
            inPtr += skipped;
            inLeft -= skipped;
            std::memcpy(out, replacement.data(), size_t(replacement.size()));
            out += replacement.size();
            outLeft -= size_t(replacement.size());
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        return room - outLeft;
    }

private:
    iconv_t cd_;
};

QString decodeCp932(QByteArrayView bytes) {
    static Iconv decoder("UTF-16LE", "CP932");
    QString text(bytes.size(), Qt::Uninitialized);
    const char16_t replacement = 0xFFFD;
    const size_t written = decoder.convert(
        bytes.data(), size_t(bytes.size()), reinterpret_cast<char*>(text.data()),
        size_t(text.size()) * 2, 1,
        QByteArrayView(reinterpret_cast<const char*>(&replacement), sizeof replacement));
    text.truncate(qsizetype(written / 2));
    return text;
}

QByteArray encodeCp932(QStringView text) {
    static Iconv encoder("CP932", "UTF-16LE");
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    const size_t written =
        encoder.convert(reinterpret_cast<const char*>(text.utf16()), size_t(text.size()) * 2,
                        bytes.data(), size_t(bytes.size()), 2, "?");
    bytes.truncate(qsizetype(written));
    return bytes;
}

// The bare program's list: the names and the addresses, each a list of strings.
class BareBookModel : public QAbstractTableModel {
public:
    QStringList names, addresses;

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(names.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : 2;
    }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override {
        if (role != Qt::DisplayRole || !index.isValid()) return {};
        return (index.column() == 0 ? names : addresses).at(index.row());
    }
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
        return section == 0 ? QStringLiteral("名前") : QStringLiteral("メールアドレス");
    }

    // Every "name","address" line of the text, its lines ended by LF or CR LF.
    void fill(QStringView text) {
        beginResetModel();
        for (qsizetype at = 0; at < text.size();) {
            qsizetype end = text.indexOf(u'\n', at);
            if (end < 0) end = text.size();
            QStringView line = text.sliced(at, end - at);
            if (line.endsWith(u'\r')) line.chop(1);
            const qsizetype q1 = line.indexOf(u'"'), q2 = line.indexOf(u'"', q1 + 1);
            const qsizetype q3 = line.indexOf(u'"', q2 + 1), q4 = line.indexOf(u'"', q3 + 1);
            if (q1 >= 0 && q2 > q1 && q3 > q2 && q4 > q3) {
                names.append(line.sliced(q1 + 1, q2 - q1 - 1).toString());
                addresses.append(line.sliced(q3 + 1, q4 - q3 - 1).toString());
            }
            at = end + 1;
        }
        endResetModel();
    }

    QByteArray file() const {
        QString text;
        for (qsizetype i = 0; i < names.size(); ++i)
            text +=
                u'"' + names[i] + QLatin1String("\",\"") + addresses[i] + QLatin1String("\"\r\n");
        return encodeCp932(text);
    }
};

// The bare program's list of the book: a tree view over the model, as the book window has, shown
// as the book window is.
struct BareBook {
    BareBookModel model;
    QTreeView view;
    BareBook() {
        view.setRootIsDecorated(false);
        view.setUniformRowHeights(true);
        view.resize(281, 201);
    }
};

std::unique_ptr<BareBook> openBare(const QString& path) {
    auto book = std::make_unique<BareBook>();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    book->model.fill(decodeCp932(file.readAll()));
    book->view.setModel(&book->model);
    book->view.show();
    return book;
}

bool saveBare(const BareBook& book, const QString& path) {
    QSaveFile file(path);
    const QByteArray bytes = book.model.file();
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

double millisecondsSince(const QElapsedTimer& clock) {
    return double(clock.nsecsElapsed()) / 1e6;
}

AddressBookModel* bookModel(AddressBookWindow* window) {
    return window->findChild<AddressBookModel*>();
}

// One book's open and save, each side with a file of its own holding the same bytes.
bool compareBook(int entries, int pairs) {
    QTemporaryDir dir;
    const QString korintoPath = dir.filePath(QStringLiteral("address1.dat"));
    const QString barePath = dir.filePath(QStringLiteral("bare.dat"));
    const QByteArray file = benchtext::bookFile(entries);
    for (const QString& path : {korintoPath, barePath}) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(file) != file.size()) return false;
    }
    appState().addressBookPath = korintoPath;

    const QByteArray size = QLocale(QLocale::English).toString(entries).toUtf8();
    const QByteArray openLabel = "open a " + size + "-entry book";
    bool allOk = benchpairs::compare(
        openLabel.constData(), "ms", pairs,
        [&](bool ofKorinto) {
            QElapsedTimer clock;
            clock.start();
            if (ofKorinto) {
                std::unique_ptr<AddressBookWindow> book(new AddressBookWindow);
                book->load();
                // Its list is made, from the book read, when it is first shown.
                book->show();
                const double ms = millisecondsSince(clock);
                // Gone without its unload, so nothing is compared or written.
                return bookModel(book.get())->rowCount() == entries ? ms : -1.0;
            }
            const auto book = openBare(barePath);
            const double ms = millisecondsSince(clock);
            return book && book->model.rowCount() == entries ? ms : -1.0;
        },
        "bare");

    // Each save changes the first entry's name from what the last one gave it.
    int saves = 0;
    const QByteArray saveLabel = "save a " + size + "-entry book, one entry changed";
    allOk &= benchpairs::compare(
        saveLabel.constData(), "ms", pairs,
        [&](bool ofKorinto) {
            const QString name = QStringLiteral("山田 花子%1").arg(++saves % 2);
            const QString address = QStringLiteral("hanako@example.ne.jp");
            const QString& path = ofKorinto ? korintoPath : barePath;
            QElapsedTimer clock;
            if (ofKorinto) {
                auto* book = new AddressBookWindow;
                book->load();
                book->show();
                bookModel(book)->setEntry(0, name, address);
                clock.start();
                book->unload();
            } else {
                const auto book = openBare(path);
                if (!book) return -1.0;
                book->model.names[0] = name;
                book->model.addresses[0] = address;
                clock.start();
                if (!saveBare(*book, path)) return -1.0;
            }
            const double ms = millisecondsSince(clock);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QFile saved(path);
            const QByteArray first = cp932::encode(u'"' + name + QLatin1String("\",\"") + address);
            return saved.open(QIODevice::ReadOnly) && saved.read(first.size()) == first ? ms : -1.0;
        },
        "bare");
    return allOk;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    program::prepareApplication();
    ui::setMessageBoxHook([](const QString& title, const QString& text) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
    });
    bool allOk = compareBook(32766, benchpairs::pairCount(21));
    allOk &= compareBook(1000000, benchpairs::pairCount(11));
    return allOk ? 0 : 1;
}
