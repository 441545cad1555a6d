// Form2, the environment settings: the input limit, counting of line breaks, and the send log.
#pragma once

#include "platform/form.h"

#include <QString>
#include <cstdint>
#include <optional>

class DirectInputLineEdit;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

class Form2 : public Form {
    Q_OBJECT
public:
    Form2();

    QGroupBox* Frame1;
    QRadioButton* Option1;
    QRadioButton* Option2;
    DirectInputLineEdit* Text1;
    QLabel* Label3;
    QRadioButton* Option5;
    QRadioButton* Option6;
    QRadioButton* Option7;
    QRadioButton* Option8;
    QRadioButton* Option9;
    QRadioButton* Option10;
    QRadioButton* Option11;
    QRadioButton* Option12;
    QGroupBox* Frame2;
    QLabel* Label2;
    QRadioButton* Option3;
    QRadioButton* Option4;
    QGroupBox* Frame3;
    QLabel* Label1;
    QRadioButton* Option13;
    QRadioButton* Option14;
    QGroupBox* Frame4;
    QCheckBox* Check1;
    QCheckBox* Check2;
    QCheckBox* Check3;
    QCheckBox* Check4;
    QPushButton* Command1;
    QPushButton* Command2;

    // Option1's click, which every carrier preset shares.
    void Option1_Click();
    void Option2_Click();
    void Option13_Click();
    void Option14_Click();
    void Text1_Change();
    void Command1_Click();
    void Command2_Click();

protected:
    void Form_Load() override;

private:
    QRadioButton* presetOption(int index) const;
};

// "文字(NBytes)": the number the custom text begins with, rounded half to even and doubled. Wide
// arithmetic, since the figure is only shown while typing.
QString customLimitCaption(const QString& text);

// The custom figure to store, if the text is one: it starts with an ASCII digit and the whole of
// it (blanks around allowed) is a number whose rounded value lies in 0 to 16383.
std::optional<std::int16_t> acceptedCustomFigure(const QString& text);
