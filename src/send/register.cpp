// Makes the send window known to the form runtime by name.
#include "forms.h"
#include "send/send_window.h"

void registerSendForms() {
    Form::registerFactory(QStringLiteral("Form4"), [] { return new Form4; });
}
