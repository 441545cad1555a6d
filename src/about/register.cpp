// Makes help and the About box known to the form runtime by name.
#include "forms.h"

void registerAboutForms() {}
