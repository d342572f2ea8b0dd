/*
 * Dialog listing the settings that differ from their defaults, rebuilt in full by refresh() from
 * the window's current pages. Each row's button calls restoreRow() with its index, which restores
 * that one setting and then rebuilds the list. The window is held by QPointer, so once it is gone
 * the list is simply empty.
 */
#include "DefaultsDiffDlg.h"

#include "ui/MainWindow.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TDefaultsDiffDlg::TDefaultsDiffDlg(MainWindow *form, PageFactory factory, QWidget *parent)
    : QDialog(parent)
    , m_form(form)
    , m_factory(std::move(factory))
{
    setObjectName(QStringLiteral("DefaultsDiffDlg"));
    setWindowTitle(QStringLiteral("Изменено относительно заводских настроек"));
    summary = new QLabel(this);
    summary->setWordWrap(true);
    // Five columns: four texts, then one untitled column for each row's button.
    grid = new QTableWidget(0, 5, this);
    grid->setObjectName(QStringLiteral("gridDefaults"));
    grid->setHorizontalHeaderLabels({QStringLiteral("Страница"), QStringLiteral("Настройка"),
                                     QStringLiteral("По умолчанию"), QStringLiteral("Значение"),
                                     QString()});
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton *again =
        buttons->addButton(QStringLiteral("Обновить"), QDialogButtonBox::ActionRole);
    connect(again, &QPushButton::clicked, this, &TDefaultsDiffDlg::refresh);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(summary);
    layout->addWidget(grid, 1);
    layout->addWidget(buttons);
    resize(900, 520);
    // The list is filled as soon as the dialog is built.
    refresh();
}

void TDefaultsDiffDlg::refresh()
{
    m_rows = m_form ? DefaultsDiff::differences(m_form, m_factory) : QList<DefaultsDiff::Row>{};
    // Clearing to zero first discards every old item and button before the new rows are made.
    grid->setRowCount(0);
    grid->setRowCount(int(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r) {
        const DefaultsDiff::Row &row = m_rows.at(r);
        const QStringList texts{row.pageCaption, row.caption, DefaultsDiff::shownDefault(row),
                                DefaultsDiff::shownValue(row)};
        for (int c = 0; c < texts.size(); ++c) {
            auto *item = new QTableWidgetItem(texts.at(c));
            // The setting column's tooltip gives the control's object name; the others repeat
            // their text.
            item->setToolTip(c == 1 ? row.control : texts.at(c));
            grid->setItem(r, c, item);
        }
        auto *back = new QPushButton(QStringLiteral("Вернуть по умолчанию"), grid);
        // The index fits only this fill of m_rows; each refresh rebuilds the buttons, so indices
        // and rows stay matched.
        connect(back, &QPushButton::clicked, this, [this, r] { restoreRow(r); });
        grid->setCellWidget(r, 4, back);
    }
    grid->resizeColumnToContents(0);
    grid->resizeColumnToContents(2);
    grid->resizeColumnToContents(3);
    grid->resizeColumnToContents(4);
    // Tells the user that restoring changes only the program, not the panel, until the next write.
    summary->setText(m_rows.isEmpty()
                         ? QStringLiteral("Все настройки совпадают с заводскими.")
                         : QStringLiteral("Настроек, отличных от заводских: %1. Кнопка "
                                          "\"Вернуть по умолчанию\" меняет значение только в "
                                          "программе; в панель оно попадет при записи.")
                               .arg(m_rows.size()));
}

// Rejects indices outside the current list; after the restore the list is rebuilt, so a row now
// equal to its default disappears.
bool TDefaultsDiffDlg::restoreRow(int row)
{
    if (!m_form || row < 0 || row >= m_rows.size())
        return false;
    const bool ok = DefaultsDiff::restore(m_form->pages(), m_rows.at(row));
    refresh();
    return ok;
}
