#pragma once

#include "HexFile.h"

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// "Обновление версии прошивки": choose a firmware file; it is read into the
// grid at once and what was read is what OK sends.
class FirmwareFileDialog : public QDialog
{
    Q_OBJECT
public:
    explicit FirmwareFileDialog(QWidget *parent = nullptr);

    // Reads the file into sgHex (emptied first); the status line says where
    // and why a reading stopped early. False when the file cannot be opened.
    bool loadFile(const QString &path);
    QString path() const;
    const QList<HexRow> &rows() const { return m_rows; }
    // Rows of sgHex, the header row included.
    int gridRows() const;

    QLineEdit *etPath;
    QPushButton *btnBrowse;
    QTableWidget *sgHex;
    QLabel *lbStatus;
    QDialogButtonBox *buttons;

private:
    void browse();
    void fillGrid();

    QList<HexRow> m_rows;
};
