// Makes the address book window and its dialogs known to the form runtime by name.
#include "forms.h"

#include "addressbook/address_book_window.h"
#include "addressbook/entry_dialogs.h"

void registerAddressBookForms() {
    Form::registerFactory(QStringLiteral("Form5"), [] { return new Form5; });
    Form::registerFactory(QStringLiteral("Form6"), [] { return new Form6; });
    Form::registerFactory(QStringLiteral("Form7"), [] { return new Form7; });
}
