// BookReading, the address book file read and listed beside the event loop.
#pragma once

#include "addressbook/address_book_model.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <optional>
#include <thread>

// A book of a few thousand entries is read and listed at once. A larger one is read on a thread
// of its own, in pieces: the event loop never waits for it unless the book is wanted on the
// screen, and a read no longer wanted ends within a piece.
class BookReading : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Abandons a read still running.
    ~BookReading() override;

    // Starts reading the file. One that exists but cannot be read, is no regular file or is too
    // large is remembered as unreadable (app/saving.h) and gives an empty book; so does a read
    // that fails later, which is then named at once.
    void start(const QString& path);
    // Whether the read is over: its book can be taken without waiting.
    bool isDone() const { return !worker_.joinable(); }
    // The book read, once the read is over, waiting for it if it is not; nullopt for an empty
    // book, an unreadable one or none. Given once.
    std::optional<AddressBookModel::Listing> take();
    // Ends a read still running, within a piece, and drops what it read.
    void abandon();

private:
    enum class Outcome { Listed, Failed, Abandoned };
    // On the worker's thread: the book from fd, size bytes long when it was opened.
    void read(int fd, qint64 size);
    // On the event loop's thread, once the worker has ended; waits for it when it has not.
    void finish();
    // Names a book whose read failed.
    void report();

    QString path_;
    std::thread worker_;
    std::atomic<bool> abandoned_ = false;
    // Written by the worker, read once it has been joined.
    Outcome outcome_ = Outcome::Listed;
    std::optional<AddressBookModel::Listing> listing_;
};
