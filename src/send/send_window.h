// SendWindow, the send window: shown while one message is submitted, then closes itself.
#pragma once

#include "app/mail_login.h"
#include "platform/form.h"

#include <optional>

class QLabel;
class QTimer;

// The extra header block of a send: X-Mailer, From and Reply-To, CR LF between them.
QString sendHeaderBlock(const QString& name, const QString& address);

class SendWindow : public Form {
    Q_OBJECT
public:
    explicit SendWindow(QWidget* placedOver = nullptr);

    QLabel* iconImage;
    QLabel* statusLabel;
    QLabel* reasonLabel; // under the failure text: why the send failed
    QTimer* closeTimer;

    void closeOnTick();

Q_SIGNALS:
    void logWritten();

protected:
    void onLoad() override;

private:
    void showAndPaint();
    void showFailure(const QString& reason);
    std::optional<maillogin::Login> findLogin(const QString& server, const QString& address);
};
