// Form4, the send window: shown while one message is submitted, then closes itself.
#pragma once

#include "platform/form.h"

class QLabel;
class QTimer;

// The extra header block of a send: X-Mailer, From and Reply-To, CR LF between them.
QString sendHeaderBlock(const QString& name, const QString& address);

class Form4 : public Form {
    Q_OBJECT
public:
    Form4();

    QLabel* Image1;
    QLabel* Label1;
    QTimer* Timer1;

    void Timer1_Timer();

protected:
    void Form_Load() override;

private:
    void showAndPaint();
};
