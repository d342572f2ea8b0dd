#pragma once

#include "FirmwareFile.h"

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// "Обновление версии прошивки": choose a firmware file (HEX or an installed
// image); it is read into the grid at once and what was read is what OK
// sends. OK stays off until a file has been read to its end; the status line
// says why it is off.
class FirmwareFileDialog : public QDialog
{
    Q_OBJECT
public:
    explicit FirmwareFileDialog(QWidget *parent = nullptr);

    // The one filter of the open dialog: every file loadFile takes.
    static QString fileFilter();
    // Reads the file into sgHex (emptied first); the status line says where
    // and why a reading stopped early. False when the file cannot be sent.
    bool loadFile(const QString &path);
    QString path() const;
    const FirmwareFile &file() const { return m_file; }
    const QList<HexRow> &rows() const { return m_file.rows; }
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
    void showOutcome(const QString &text, bool usable);

    FirmwareFile m_file;
};
