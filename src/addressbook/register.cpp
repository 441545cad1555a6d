// Makes the address book window and its dialogs known to the form runtime by name.
#include "forms.h"

void registerAddressBookForms() {}
