// SendWindow, the send window: shown while one mail is submitted, then closes itself.
#pragma once

#include "app/outgoing_mail.h"
#include "platform/dialog.h"
#include "send/mail_transport.h"

#include <memory>
#include <optional>

class QLabel;
class QTimer;

class SendWindow : public Dialog {
    Q_OBJECT
public:
    explicit SendWindow(OutgoingMail mail, QWidget* placedOver = nullptr);
    ~SendWindow() override;

    // Whether the mail is still on its way: from the window's load until sendFinished.
    bool isSending() const;
    // Ends the send within a fraction of a second, as a failure: the program is ending.
    void abandon();

Q_SIGNALS:
    // The send is over, its failure shown and its record logged; the window closes a second later.
    void sendFinished(mailtransport::SendOutcome outcome);
    // A record was appended to the send log.
    void logWritten();

protected:
    void onLoad() override;
    void onUnload() override;
    void paintEvent(QPaintEvent* event) override;

private:
    enum class Stage { Painting, LookingUpLogin, Sending, Done };
    class InputBlock;

    void centreOverPlacedOver();
    void lookUpLogin();
    void startSend(std::optional<maillogin::Login> login);
    void finishSend(const mailtransport::SendOutcome& outcome);
    void showFailure(const QStringList& reasonLines);
    void closeOnTick();

    OutgoingMail mail_;
    Stage stage_ = Stage::Painting;
    std::optional<mailtransport::SendInProgress> inProgress_;
    std::unique_ptr<InputBlock> inputBlock_;

    QLabel* iconImage_;
    QLabel* statusLabel_;
    QLabel* reasonLabel_; // under the failure text: why the send failed, and what to do
    QTimer* closeTimer_;
    QTimer* paintWait_; // starts the send when no paint comes
};
