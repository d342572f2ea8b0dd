#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;
class TSettingsAudit;

// "Восстановить снимок…": the snapshots taken before write-alls, newest
// first; the chosen one is loaded into the pages, nothing is written.
class TSnapshotDlg : public QDialog
{
    Q_OBJECT
public:
    TSnapshotDlg(QWidget *parent, TSettingsAudit *audit);
    static TSnapshotDlg *showFor(QWidget *parent, TSettingsAudit *audit);

    void refill();
    // Loads the selected snapshot; false (with a message) when it failed.
    bool loadSelected();

    QLabel *folder;
    QTableWidget *table;
    QPushButton *load;

private:
    TSettingsAudit *m_audit;
};
