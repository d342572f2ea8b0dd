#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The connection progress dialog: the worker fills its status line and
// clicks its hidden OK button through the UI queue once the session is up.
class SplashDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SplashDialog(QWidget *parent = nullptr);

    QLabel *statusPanel() const { return m_status; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }
    QString statusText() const;
    void setStatusText(const QString &text);

private:
    QLabel *m_status;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};
