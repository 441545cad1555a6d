// A proxy of the application's style that leaves the menu bar's overflow icon out while asked to.
#include "platform/menu_bar_icon.h"

#include <QApplication>
#include <QMenuBar>
#include <QProxyStyle>
#include <QToolButton>

namespace menubaricon {
namespace {

bool holding = false;

class HoldingStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option,
                       const QWidget* widget) const override {
        if (holding && icon == SP_ToolBarHorizontalExtensionButton) return QIcon();
        return QProxyStyle::standardIcon(icon, option, widget);
    }
};

} // namespace

void install() {
    // Taken before any widget exists, so that nothing is polished twice.
    QApplication::setStyle(new HoldingStyle(QApplication::style()));
}

QMenuBar* buildWithoutIcon(const std::function<QMenuBar*()>& make) {
    holding = true;
    QMenuBar* bar = make();
    holding = false;
    return bar;
}

void restore(QMenuBar& bar) {
    // The button is the bar's own child by that name (Qt's, since Qt 4); a corner widget is not.
    for (QToolButton* button : bar.findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
        if (button->objectName() != QLatin1String("qt_menubar_ext_button") ||
            !button->icon().isNull())
            continue;
        // As the button asks for it itself when its style changes.
        button->setIcon(button->style()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton,
                                                      nullptr, &bar));
    }
}

} // namespace menubaricon
