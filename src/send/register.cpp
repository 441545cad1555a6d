// Makes the send window known to the form runtime by name.
#include "forms.h"

void registerSendForms() {}
