// The program's icon, read from the PNG files rendered from its drawings at build time.
#include "platform/icon.h"

// The resource lives in a static library of its own; naming it keeps the linker from dropping it.
// Outside every namespace, since the macro declares the resource's function where it stands.
static void registerIconResource() {
    Q_INIT_RESOURCE(korinto_icons);
}

namespace appicon {

QIcon icon() {
    // Never destroyed: pixmaps must not outlive the application object, and a static would.
    static const QIcon* icon = [] {
        registerIconResource();
        auto* built = new QIcon;
        // Given with their sizes, the files are not opened until a size is wanted.
        for (int size : {16, 24, 32, 48, 64, 128})
            built->addFile(QStringLiteral(":/icons/korinto-%1.png").arg(size), QSize(size, size));
        return built;
    }();
    return *icon;
}

QPixmap pixmap(int size, qreal devicePixelRatio) {
    return icon().pixmap(QSize(size, size), devicePixelRatio);
}

} // namespace appicon
