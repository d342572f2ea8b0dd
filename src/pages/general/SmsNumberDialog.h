#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// "Номер для СМС": the number the panel is asked to send its own number to.
class SmsNumberDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SmsNumberDialog(QWidget *parent = nullptr);

    QString number() const;

Q_SIGNALS:
    // "Нажми" with a valid number.
    void numberRequested(const QString &number);

private:
    void updateButton();

    QLabel *m_label;
    QLineEdit *m_edit;
    QPushButton *m_button;
};
