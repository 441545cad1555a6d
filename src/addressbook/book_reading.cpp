// Reading the address book file and listing its entries, on a thread of its own for a large book.
#include "addressbook/book_reading.h"

#include "addressbook/address_book_file.h"
#include "app/saving.h"
#include "platform/text_file.h"

#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <sys/mman.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace {

constexpr std::size_t largePage = std::size_t(2) << 20;
// A smaller book is read and listed at once, in well under a millisecond.
constexpr qint64 smallBook = qint64(largePage / 4);
// What the worker reads between two looks at whether the book is still wanted.
constexpr qint64 piece = qint64(1) << 20;

// Memory straight from the system, on a large page's boundary, so that a system that backs every
// mapping with large pages can back this one so. They are not asked for: where the kernel gathers
// them on request, a fault may compact memory for a tenth of a second, and the window's own
// allocations wait on the address space meanwhile. nullptr when the system has none to give.
char* mapBlock(std::size_t size) {
    // Mapped a page longer, then trimmed to the boundary.
    void* raw =
        mmap(nullptr, size + largePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + largePage - 1) & ~std::uintptr_t(largePage - 1);
    if (aligned > start) munmap(raw, aligned - start);
    munmap(reinterpret_cast<void*>(aligned + size), largePage - (aligned - start));
    return reinterpret_cast<char*>(aligned);
}

// Up to length bytes from fd into into, a piece at a time: how many there were, or -1 when a
// read failed or abandoned was set.
qint64 readPieces(int fd, char* into, qint64 length, const std::atomic<bool>& abandoned) {
    qint64 got = 0;
    while (got < length) {
        if (abandoned.load(std::memory_order_relaxed)) return -1;
        const ssize_t n = ::read(fd, into + got, std::size_t(qMin(piece, length - got)));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        got += n;
    }
    return got;
}

// The whole file from fd's start, as any file is read: nullopt when it fails, is abandoned or
// grows past the largest book.
std::optional<QByteArray> readWhole(int fd, const std::atomic<bool>& abandoned) {
    if (::lseek(fd, 0, SEEK_SET) != 0) return std::nullopt;
    QByteArray bytes;
    for (qint64 at = 0;;) {
        if (at > addressbook::maxFileSize) return std::nullopt;
        bytes.resize(at + piece);
        const qint64 n = readPieces(fd, bytes.data() + at, piece, abandoned);
        if (n < 0) return std::nullopt;
        at += n;
        if (n < piece) {
            bytes.truncate(at);
            return bytes;
        }
    }
}

} // namespace

BookReading::~BookReading() {
    abandon();
}

void BookReading::start(const QString& path) {
    abandon();
    path_ = path;
    listing_.reset();
    QFile file;
    switch (textfile::openForReading(file, path, addressbook::maxFileSize)) {
    case textfile::Opened::Regular:
        break;
    case textfile::Opened::Missing:
        return;
    default:
        // Remembered, and not saved over at the close.
        rememberUnreadable(path);
        return;
    }
    const qint64 size = file.size();
    if (size < smallBook) {
        QByteArray bytes = file.readAll();
        // A file that grew past the bound while it was read is too large all the same.
        if (file.error() != QFileDevice::NoError || bytes.size() > addressbook::maxFileSize)
            rememberUnreadable(path);
        else
            listing_ = AddressBookModel::list(std::move(bytes));
        return;
    }
    const int fd = ::fcntl(file.handle(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        rememberUnreadable(path);
        return;
    }
    abandoned_ = false;
    const auto work = [this, fd, size] {
        read(fd, size);
        ::close(fd);
    };
    try {
        worker_ = std::thread([this, work] {
            work();
            QMetaObject::invokeMethod(this, &BookReading::finish, Qt::QueuedConnection);
        });
    } catch (const std::system_error&) {
        // No thread to be had: the book is read here and now.
        work();
        report();
    }
}

void BookReading::read(int fd, qint64 size) {
    const std::size_t mapped = (std::size_t(size) + largePage - 1) & ~(largePage - 1);
    char* block = mapBlock(mapped);
    if (!block) {
        outcome_ = Outcome::Failed;
        return;
    }
    std::shared_ptr<char> memory(block, [mapped](char* start) { munmap(start, mapped); });
    const qint64 got = readPieces(fd, memory.get(), size, abandoned_);
    std::optional<QByteArray> bytes;
    char more;
    if (got == size && readPieces(fd, &more, 1, abandoned_) == 0) {
        bytes = QByteArray::fromRawData(memory.get(), size);
    } else if (got >= 0) {
        // A file that changed its length while it was read is read again as any file.
        memory.reset();
        bytes = readWhole(fd, abandoned_);
    }
    if (abandoned_) {
        outcome_ = Outcome::Abandoned;
        return;
    }
    if (!bytes) {
        outcome_ = Outcome::Failed;
        return;
    }
    listing_ = AddressBookModel::list(std::move(*bytes), std::move(memory), &abandoned_);
    outcome_ = listing_ ? Outcome::Listed : Outcome::Abandoned;
}

void BookReading::finish() {
    if (!worker_.joinable()) return;
    worker_.join();
    report();
}

void BookReading::report() {
    if (outcome_ != Outcome::Failed) return;
    outcome_ = Outcome::Listed;
    rememberUnreadable(path_);
    // Named from the event loop, never from within whatever waited for the book.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { reportUnreadableFiles(); }, Qt::QueuedConnection);
}

std::optional<AddressBookModel::Listing> BookReading::take() {
    finish();
    return std::exchange(listing_, std::nullopt);
}

void BookReading::abandon() {
    if (!worker_.joinable()) return;
    abandoned_ = true;
    worker_.join();
    listing_.reset();
}
