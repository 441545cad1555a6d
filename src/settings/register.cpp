// Makes the settings dialogs known to the form runtime by name.
#include "forms.h"
#include "settings/environment_dialog.h"
#include "settings/mail_dialog.h"

void registerSettingsForms() {
    Form::registerFactory(QStringLiteral("Form2"), [] { return new Form2; });
    Form::registerFactory(QStringLiteral("Form3"), [] { return new Form3; });
}
