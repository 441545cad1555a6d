// The program's icon, read from the PNG files rendered from its drawings at build time.
#include "platform/icon.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmapCache>
#include <array>

// The resource lives in a static library of its own; naming it keeps the linker from dropping it.
// Outside every namespace, since the macro declares the resource's function where it stands.
static void registerIconResource() {
    Q_INIT_RESOURCE(korinto_icons);
}

namespace appicon {

namespace {

constexpr std::array builtInSizes{16, 24, 32, 48, 64, 128};

// One size's file, read on first use and then kept in Qt's pixmap cache.
QPixmap builtIn(int size) {
    const QString key = QStringLiteral("korinto-icon-%1").arg(size);
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap.load(QStringLiteral(":/icons/korinto-%1.png").arg(size), "PNG");
        QPixmapCache::insert(key, pixmap);
    }
    return pixmap;
}

// Qt's own engine for files (QIcon::addFile) decodes every file as it is added; this one opens
// a file only when a window asks for its size, so a program that shows no window reads none.
class BuiltInIconEngine : public QIconEngine {
public:
    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int wanted = qMax(size.width(), size.height());
        for (int s : builtInSizes)
            if (s >= wanted) {
                const QPixmap found = builtIn(s);
                return s == wanted
                           ? found
                           : found.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            }
        return builtIn(builtInSizes.back());
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        const qreal ratio = painter->device()->devicePixelRatioF();
        QPixmap drawn = pixmap(rect.size() * ratio, mode, state);
        drawn.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, drawn);
    }
    QIconEngine* clone() const override { return new BuiltInIconEngine; }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (int s : builtInSizes)
            sizes.append(QSize(s, s));
        return sizes;
    }
};

} // namespace

QIcon icon() {
    static const bool registered = (registerIconResource(), true);
    Q_UNUSED(registered);
    return QIcon(new BuiltInIconEngine);
}

QPixmap pixmap(int size, qreal devicePixelRatio) {
    return icon().pixmap(QSize(size, size), devicePixelRatio);
}

} // namespace appicon
