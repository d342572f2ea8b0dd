#pragma once

#include "RadioSystemCodec.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

// "Сброс характеристик радиосистемы": the characteristics a reset gives the
// panel. Every show presets it again; it keeps nothing between uses.
class NewRadioSystemDialog : public QDialog
{
    Q_OBJECT
public:
    explicit NewRadioSystemDialog(QWidget *parent = nullptr);

    // Indication on, 4 and 1 minutes, a channel drawn from 1..7.
    void preset();
    void setDraw(RadioSystemCodec::Draw draw) { m_draw = std::move(draw); }

    QString indicationText() const;
    QString autotestText() const;
    QString alarmPeriodText() const;
    int channel() const;

    QGroupBox *RzGroupBox1;
    QLabel *lbI, *lbRT, *lbRN, *lbRc, *Label1;
    QComboBox *cbI, *cbRT, *cbRN, *cbRc;
    QPushButton *OKBtn, *CancelBtn;

protected:
    void showEvent(QShowEvent *event) override;

private:
    RadioSystemCodec::Draw m_draw = RadioSystemCodec::systemDraw();
};
