// EnvironmentDialog, the environment settings: the input limit, counting of line breaks, and the
// send log.
#pragma once

#include "platform/dialog.h"

#include <QString>
#include <cstdint>
#include <optional>

class DirectInputLineEdit;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

class EnvironmentDialog : public Dialog {
    Q_OBJECT
public:
    explicit EnvironmentDialog(QWidget* placedOver = nullptr);

    // noLimitOption's click, which every carrier preset shares.
    void lockCustomFigure();
    void unlockCustomFigure();
    void enableLogContent();
    void disableLogContent();
    void updateCustomByteLabel();
    void storeAndClose();
    void cancel();

Q_SIGNALS:
    // OK stored new settings.
    void settingsChanged();

protected:
    void onLoad() override;

private:
    QGroupBox* limitGroup;
    QRadioButton* noLimitOption;
    QRadioButton* customLimitOption;
    DirectInputLineEdit* customFigureBox;
    QLabel* customByteLabel;
    QRadioButton* iModeOption;
    QRadioButton* jPhoneOption;
    QRadioButton* tuKaOption;
    QRadioButton* cdmaOneOption;
    QRadioButton* hOption;
    QRadioButton* docomoPhsOption;
    QRadioButton* astelOption;
    QRadioButton* jSkyOption;
    QGroupBox* lineBreakGroup;
    QLabel* lineBreakNote;
    QRadioButton* lineBreaksIgnoredOption;
    QRadioButton* lineBreaksCountedOption;
    QGroupBox* logGroup;
    QLabel* logNote;
    QRadioButton* keepLogOption;
    QRadioButton* noLogOption;
    QGroupBox* logContentGroup;
    QCheckBox* logDateCheck;
    QCheckBox* logAddressCheck;
    QCheckBox* logSubjectCheck;
    QCheckBox* logMessageCheck;
    QPushButton* okButton;
    QPushButton* cancelButton;

    QRadioButton* presetOption(int index) const;
};

// "文字(NBytes)": the number the custom text begins with, rounded half to even and doubled. Wide
// arithmetic, since the figure is only shown while typing.
QString customLimitCaption(const QString& text);

// The custom figure to store, if the text is one: it starts with an ASCII digit and the whole of
// it (blanks around allowed) is a number whose rounded value lies in 0 to 16383.
std::optional<std::int16_t> acceptedCustomFigure(const QString& text);
