#pragma once

#include "Biff8Workbook.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QThread>

// Writes a table (the online log grid, header row first) as a workbook on a
// thread of its own. The grid is copied on the main thread before the start,
// so the page stays usable and nothing reads widgets from this thread.
class TExportXLS : public QThread
{
    Q_OBJECT
public:
    static constexpr int RowsPerSheet = 65535;

    TExportXLS(const QList<QStringList> &grid, const QString &fileName, QObject *parent = nullptr);

    // Sheets "List1", "List2", ... of 65535 rows each.
    static Biff8Workbook buildWorkbook(const QList<QStringList> &grid);

    bool succeeded() const { return m_ok; }
    QString errorString() const { return m_error; }

Q_SIGNALS:
    // On the main thread after run() ends; error is empty on success.
    void exported(bool ok, const QString &error);

protected:
    void run() override;

private:
    QList<QStringList> m_grid;
    QString m_fileName;
    bool m_ok = false;
    QString m_error;
};
