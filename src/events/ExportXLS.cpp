/*
 * Copies a table on construction, then builds and saves it as a workbook in run() on the worker
 * thread. The outcome is reported through exported once the thread finishes.
 */
#include "ExportXLS.h"

TExportXLS::TExportXLS(const QList<QStringList> &grid, const QString &fileName, QObject *parent)
    : QThread(parent)
    , m_grid(grid)
    , m_fileName(fileName)
{
    // With this object as context, finished reaches the thread this object lives in. m_ok and
    // m_error are already set by run() when exported fires.
    connect(this, &QThread::finished, this, [this] { Q_EMIT exported(m_ok, m_error); });
}

Biff8Workbook TExportXLS::buildWorkbook(const QList<QStringList> &grid)
{
    Biff8Workbook book;
    book.removeAllSheets();
    // An empty grid still gets one sheet. For example, 65536 rows give two sheets.
    const int sheets = int(grid.size()) / RowsPerSheet + 1;
    for (int i = 0; i < sheets; ++i)
        book.insertSheet(i, QStringLiteral("List%1").arg(i + 1));
    int sheet = 0;
    int row = 0;
    for (const QStringList &cells : grid) {
        // After 65535 rows, row 0 of the next sheet follows.
        if (row > RowsPerSheet - 1) {
            row = 0;
            ++sheet;
        }
        for (int c = 0; c < cells.size(); ++c)
            book.setText(sheet, c, row, cells.at(c));
        ++row;
    }
    return book;
}

void TExportXLS::run()
{
    m_ok = buildWorkbook(m_grid).save(m_fileName, &m_error);
}
