// Registers every window and named command of the program with the form runtime.
#pragma once

void registerForms();

// One per folder, each in that folder's register.cpp.
void registerSendForms();
void registerSettingsForms();
void registerAddressBookForms();
void registerAboutForms();
