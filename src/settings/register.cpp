// Makes the settings dialogs known to the form runtime by name.
#include "forms.h"

void registerSettingsForms() {}
