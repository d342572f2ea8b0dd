#pragma once

#include "DefaultsDiff.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QTableWidget;
class MainWindow;

// The window of settings changed from the factory defaults: page, setting,
// default, value, and a button on each row that puts the default back into
// the page (nothing goes to the panel until the installer writes).
class TDefaultsDiffDlg : public QDialog
{
    Q_OBJECT
public:
    TDefaultsDiffDlg(MainWindow *form, PageFactory factory, QWidget *parent = nullptr);

    void refresh();
    QList<DefaultsDiff::Row> rows() const { return m_rows; }
    // The row's "Вернуть по умолчанию".
    bool restoreRow(int row);

    QTableWidget *grid;
    QLabel *summary;

private:
    QPointer<MainWindow> m_form;
    PageFactory m_factory;
    QList<DefaultsDiff::Row> m_rows;
};
