// Every folder's windows, registered once.
#include "forms.h"

void registerForms() {
    static bool done = false;
    if (done) return;
    done = true;
    registerSendForms();
    registerSettingsForms();
    registerAddressBookForms();
    registerAboutForms();
}
