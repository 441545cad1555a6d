// Makes help and the About box known to the form runtime by name.
#include "about/about_box.h"
#include "about/help.h"
#include "forms.h"
#include "platform/named_actions.h"

void registerAboutForms() {
    namedactions::registerAction(QStringLiteral("OpenHelp"), help::open);
    Form::registerFactory(QStringLiteral("frmAbout"), [] { return new frmAbout; });
}
