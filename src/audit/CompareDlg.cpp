/*
 * Builds and fills the comparison dialog: a summary label over a read-only table of four columns,
 * with one row per SettingDiff. setDifferences rebuilds the table on each call. showFor puts new
 * results into a dialog that is still open when the caller passes it, so repeated comparisons
 * refresh one window instead of stacking new ones. Column 0 keeps the page code in its UserRole
 * data, and the double-click handler reads it back to emit pageRequested.
 */
#include "CompareDlg.h"

#include "link/PageRegistry.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TCompareDlg::TCompareDlg(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgCompare"));
    setWindowTitle(QStringLiteral("Сравнение с панелью"));
    // Closing deletes the dialog, so a caller that keeps it for showFor's reuse must not hold a
    // plain pointer past the close.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    summary = new QLabel(this);
    summary->setObjectName(QStringLiteral("lbSummary"));
    summary->setWordWrap(true);
    layout->addWidget(summary);
    table = new QTableWidget(0, 4, this);
    table->setObjectName(QStringLiteral("tblDifferences"));
    table->setHorizontalHeaderLabels({QStringLiteral("Страница"), QStringLiteral("Настройка"),
                                      QStringLiteral("В программе"), QStringLiteral("В панели")});
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setAlternatingRowColors(true);
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    table->setWordWrap(false);
    layout->addWidget(table, 1);
    // Only the row is used: the page code always comes from column 0, so a double-click on any
    // cell of a row asks for the same page.
    connect(table, &QTableWidget::cellDoubleClicked, this, [this](int row) {
        if (QTableWidgetItem *item = table->item(row, 0))
            Q_EMIT pageRequested(item->data(Qt::UserRole).toInt());
    });
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Закрыть"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(900, 480);
}

void TCompareDlg::setDifferences(const QList<SettingDiff> &diffs, const QString &leftOut)
{
    // With three diffs the summary reads "Различаются настроек: 3. …"; with none it gives the
    // match text, and the table is hidden further down.
    QString text = diffs.isEmpty()
                       ? QStringLiteral("Настройки в программе и в панели совпадают.")
                       : QStringLiteral("Различаются настроек: %1. Ничего не записано. "
                                        "Двойной щелчок по строке открывает её страницу.")
                             .arg(diffs.size());
    if (!leftOut.isEmpty())
        text += QLatin1Char('\n') + leftOut;
    summary->setText(text);
    summary->setWordWrap(true);
    // Setting the row count to diffs.size() drops rows left over from an earlier, longer list
    // before every cell is filled again.
    table->setRowCount(int(diffs.size()));
    for (int row = 0; row < diffs.size(); ++row) {
        const SettingDiff &d = diffs.at(row);
        const QStringList cells{PageRegistry::caption(d.page), d.caption, d.program, d.panel};
        for (int col = 0; col < cells.size(); ++col) {
            auto *item = new QTableWidgetItem(cells.at(col));
            // The page code goes into column 0, where the double-click handler looks for it.
            if (col == 0)
                item->setData(Qt::UserRole, d.page);
            // The control's object name shows as a tooltip on the caption cell.
            if (col == 1)
                item->setToolTip(d.control);
            table->setItem(row, col, item);
        }
    }
    // Column 1 stretches, as set up in the constructor; the other columns fit their contents.
    table->resizeColumnToContents(0);
    table->resizeColumnToContents(2);
    table->resizeColumnToContents(3);
    // With no differences only the summary stays visible.
    table->setVisible(!diffs.isEmpty());
}

TCompareDlg *TCompareDlg::showFor(QWidget *parent, const QList<SettingDiff> &diffs, QWidget *reuse,
                                  const QString &leftOut)
{
    // qobject_cast gives null both for a null reuse and for a widget of another type, and either
    // way a new dialog is made over parent.
    auto *dlg = qobject_cast<TCompareDlg *>(reuse);
    if (!dlg)
        dlg = new TCompareDlg(parent);
    dlg->setDifferences(diffs, leftOut);
    // Raising and activating bring forward a dialog that was already open but covered by other
    // windows.
    dlg->show();
    dlg->raise();
    dlg->activateWindow();
    return dlg;
}
