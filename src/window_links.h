// WindowLinks: the windows the main window opens, made when first asked for, placed over it and
// wired to it by signals.
#pragma once

#include <QObject>
#include <QPointer>

struct OutgoingMail;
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

    // A send request: refused with the first failed check's message, or handed to a new send
    // window; while one is open, that one comes to the front and nothing more is sent.
    void send(const OutgoingMail& mail);
    // The send window open now, if any.
    SendWindow* sendWindow() const;
    // Ends the send in progress, if any, within a fraction of a second, as a failure.
    void abandonSend();

    // The window open now, or a fresh one. A window that has been unloaded is gone, even before
    // its deferred delete has run: the next request makes another.
    AddressBookWindow* addressBook();
    EnvironmentDialog* environmentDialog();
    MailSettingsDialog* mailSettingsDialog();
    AboutBox* aboutBox();

    // The links of a main window made by program::makeMainWindow().
    static WindowLinks* of(const MainWindow* main);

protected:
    // Closing the main window while a mail is on its way abandons the send and closes once it
    // has ended, so the shut-down never runs beside a transfer.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <typename T> bool make(QPointer<T>& window);

    MainWindow* main_;
    QPointer<SendWindow> send_;
    QPointer<AddressBookWindow> book_;
    QPointer<EnvironmentDialog> environment_;
    QPointer<MailSettingsDialog> mailSettings_;
    QPointer<AboutBox> about_;
    bool closeAfterSend_ = false;
};
