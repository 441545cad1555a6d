// WindowLinks: the windows the main window opens, made when first asked for, placed over it and
// wired to it by signals.
#pragma once

#include <QObject>
#include <QPointer>

class AboutBox;
class AddressBookWindow;
class EnvironmentDialog;
class MailSettingsDialog;
class MainWindow;
class SendWindow;

class WindowLinks : public QObject {
    Q_OBJECT
public:
    // A child of the main window, which it serves until both go.
    explicit WindowLinks(MainWindow* main);

    // The window open now, or a fresh one. A window that has been unloaded is gone, even before
    // its deferred delete has run: the next request makes another.
    SendWindow* sendWindow();
    AddressBookWindow* addressBook();
    EnvironmentDialog* environmentDialog();
    MailSettingsDialog* mailSettingsDialog();
    AboutBox* aboutBox();

    // The links of a main window made by program::makeMainWindow().
    static WindowLinks* of(const MainWindow* main);

private:
    template <typename T> bool make(QPointer<T>& window);

    MainWindow* main_;
    QPointer<SendWindow> send_;
    QPointer<AddressBookWindow> book_;
    QPointer<EnvironmentDialog> environment_;
    QPointer<MailSettingsDialog> mailSettings_;
    QPointer<AboutBox> about_;
};
