/*
 * Lets the user pick a firmware file and reads it at once through readFirmwareFile. The grid shows
 * each row's number and its 16 data bytes. loadFile drops the previous file first and fills the
 * grid even from a file that stopped early. showOutcome sets the status text, its colour and OK
 * together, so OK is on only while the loaded file is usable. The caller then takes file(), rows()
 * and gridRows() for the transfer.
 */
#include "FirmwareFileDialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// One number column and 16 byte columns.
constexpr int kColumns = 17;
// Counts the header row: the grid keeps at least 8 data rows, so gridRows() is at least 9.
constexpr int kInitialRows = 9;
// A firmware file is small; anything much larger is not one.
constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;
} // namespace

FirmwareFileDialog::FirmwareFileDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("formUpdateInsertion"));
    setWindowTitle(QStringLiteral("Обновление версии прошивки"));

    auto *group = new QGroupBox(QStringLiteral("Выберите файл с прошивкой"), this);
    auto *pathLabel = new QLabel(QStringLiteral("Путь к файлу:"), group);
    etPath = new QLineEdit(group);
    etPath->setObjectName(QStringLiteral("etPath"));
    etPath->setReadOnly(true);
    btnBrowse = new QPushButton(QStringLiteral("..."), group);
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    btnBrowse->setToolTip(QStringLiteral("Открыть"));
    auto *row = new QHBoxLayout(group);
    row->addWidget(pathLabel);
    row->addWidget(etPath, 1);
    row->addWidget(btnBrowse);

    sgHex = new QTableWidget(kInitialRows - 1, kColumns, this);
    sgHex->setObjectName(QStringLiteral("sgHex"));
    // The number column has no heading; the byte columns read 00 to 0F.
    QStringList headers{QString()};
    for (int c = 0; c < 16; ++c)
        headers << QStringLiteral("%1").arg(c, 2, 16, QLatin1Char('0')).toUpper();
    sgHex->setHorizontalHeaderLabels(headers);
    sgHex->verticalHeader()->hide();
    sgHex->verticalHeader()->setDefaultSectionSize(sgHex->fontMetrics().height() + 6);
    sgHex->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The width of four digits plus a margin. The number column gets 8 pixels more, and the
    // two-digit byte columns get 8 fewer.
    const int cell = sgHex->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 12;
    for (int c = 0; c < kColumns; ++c)
        sgHex->setColumnWidth(c, c == 0 ? cell + 8 : cell - 8);

    lbStatus = new QLabel(this);
    lbStatus->setObjectName(QStringLiteral("lbStatus"));
    lbStatus->setWordWrap(true);

    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(btnBrowse, &QPushButton::clicked, this, &FirmwareFileDialog::browse);
    // Nothing to send until a file has been read.
    buttons->button(QDialogButtonBox::Ok)->setEnabled(false);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(sgHex, 1);
    layout->addWidget(lbStatus);
    layout->addWidget(buttons);
    int width = 0;
    for (int c = 0; c < kColumns; ++c)
        width += sgHex->columnWidth(c);
    // The dialog opens as wide as all columns together plus 60 pixels.
    resize(width + 60, 420);
}

QString FirmwareFileDialog::path() const
{
    return etPath->text();
}

int FirmwareFileDialog::gridRows() const
{
    // Adds the header row that rowCount leaves out, as fileProgressTotal expects.
    return sgHex->rowCount() + 1;
}

QString FirmwareFileDialog::fileFilter()
{
    return QStringLiteral("Файлы прошивки (*.hex *.fw)");
}

void FirmwareFileDialog::browse()
{
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Открыть"),
                                                      QDir::homePath(), fileFilter());
    // A cancelled open dialog returns an empty name, and the loaded file stays as it was.
    if (!file.isEmpty())
        loadFile(file);
}

void FirmwareFileDialog::showOutcome(const QString &text, bool usable)
{
    lbStatus->setText(text);
    QPalette p = lbStatus->palette();
    // Red for a file that cannot be sent; otherwise the dialog's own text colour.
    p.setColor(QPalette::WindowText, usable ? palette().color(QPalette::WindowText) : Qt::red);
    lbStatus->setPalette(p);
    buttons->button(QDialogButtonBox::Ok)->setEnabled(usable);
}

bool FirmwareFileDialog::loadFile(const QString &path)
{
    etPath->setText(path);
    // Cleared first, so a failed read never leaves the previous file ready for OK.
    m_file = FirmwareFile();
    const QString shown = QDir::toNativeSeparators(path);
    QFile f(path);
    // isOpen tells a file that is too large from one that could not be opened.
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxFileBytes) {
        fillGrid();
        showOutcome(f.isOpen() ? QStringLiteral("Файл слишком велик для прошивки: %1").arg(shown)
                               : QStringLiteral("Не удалось открыть файл: %1").arg(shown),
                    false);
        return false;
    }
    m_file = readFirmwareFile(f.readAll());
    // The grid is filled before the check, so rows read before an early stop still show.
    fillGrid();
    if (!m_file.usable()) {
        showOutcome(QStringLiteral("Файл нельзя отправить в панель. %1").arg(m_file.error), false);
        return false;
    }
    if (m_file.kind == FirmwareFile::Kind::Image)
        showOutcome(QStringLiteral("Образ прошивки %1, строк: %2")
                        .arg(m_file.image.verLine().mid(4).trimmed())
                        .arg(m_file.rows.size()),
                    true);
    else
        showOutcome(QStringLiteral("Строк прочитано: %1").arg(m_file.rows.size()), true);
    return true;
}

void FirmwareFileDialog::fillGrid()
{
    // clearContents keeps the headers; the row count is set again below.
    sgHex->clearContents();
    const QList<HexRow> &rows = m_file.rows;
    // Never fewer than 8 data rows, so an empty or failed file still shows an empty grid of the
    // usual height.
    sgHex->setRowCount(qMax<int>(kInitialRows - 1, int(rows.size())));
    for (int r = 0; r < rows.size(); ++r) {
        const HexRow &row = rows.at(r);
        sgHex->setItem(r, 0, new QTableWidgetItem(row.number));
        for (int c = 0; c < 16; ++c)
            sgHex->setItem(r, c + 1, new QTableWidgetItem(row.cell(c)));
    }
}
