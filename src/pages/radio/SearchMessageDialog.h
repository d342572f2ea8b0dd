#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// "Сообщение": what the installer watches while the panel listens for a
// radio device. It never blocks the main window; the worker changes its
// texts through the queue. Closing it while a search runs (button "Отмена")
// asks for the search to end.
class SearchMessageDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SearchMessageDialog(QWidget *parent = nullptr);

    static const QString CancelCaption; // "Отмена"

    // A search starts: the kind's text, the button "Отмена".
    void openSearch(const QString &text);
    // The sensor's advanced add: the choice first, the button "OK".
    void openChoice(const QString &text);

    bool advancedAdd() const { return m_advanced; }
    bool customPeriod() const { return m_customPeriod; }
    // The period edit's text (5..60 once the edit was left).
    QString periodText() const;

    QLabel *lbMessage, *lbType;
    QPushButton *btnOKCancel;
    QFrame *RzPanel1, *RzPanel2;
    QPushButton *Button1, *Button2;
    QLabel *Label1, *Label2;
    QLineEdit *Edit1;

Q_SIGNALS:
    // The installer chose how to add the sensor: post the search now.
    void searchChosen(bool customPeriod);
    // Closed while its button read "Отмена".
    void cancelRequested();

public Q_SLOTS:
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void centreOnWindow();
    void prepare(const QString &text, bool advanced);
    void okCancelClicked();
    void chooseStandard();
    void chooseCustom();
    void startSearch();

    bool m_advanced = false;
    bool m_customPeriod = false;
};
