// The counter label follows the body.
#include "counter/update_byte_count.h"

#include "app/main_window.h"
#include "counter/body_edit.h"

#include <QLabel>

namespace Module1 {

void UpdateByteCount() {
    Form1* form = Form::loaded<Form1>();
    if (!form) return;
    form->Label1->setText(QString::number(form->Text1->measuredCount()));
}

} // namespace Module1
