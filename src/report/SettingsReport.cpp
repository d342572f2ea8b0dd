/*
 * Builds the handover report from what the window's pages hold now, and renders it as HTML or PDF.
 * collect() goes through each audited page the panel has, dumps its control values and sorts them
 * by tab path. Each control then goes to a plain row, to a merged row for a radio group or a group
 * of numbered boxes, or to a Grid keyed by its table object. After that pass, grids become Tables,
 * or a single row when only the slot numbers are left. Tables of slots split over tabs are joined,
 * relay pages are compacted, and the shared reaction key is added at the end. html() interleaves
 * each section's rows and tables by Table::at, and write() renders that HTML into the chosen file
 * through QSaveFile.
 */
#include "SettingsReport.h"

#include "audit/ControlValues.h"
#include "audit/PageSource.h"
#include "report/RelayTables.h"
#include "audit/ShadowPages.h"
#include "link/DevVelmar.h"
#include "link/PageRegistry.h"
#include "settings/IniFile.h"
#include "ui/MainWindow.h"
#include "ui/PageBase.h"
#include "ui/PageTree.h"

#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPageSize>
#include <QPdfWriter>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QSet>
#include <QTabWidget>
#include <QTextDocument>

namespace SettingsReport {

namespace {
// Replaces any non-empty secret value; an empty secret stays an empty cell.
const QString kSecret = QStringLiteral("****");
// Section and key under which the installer's name is kept in the configuration between runs.
const QString kSection = QStringLiteral("Report");
const QString kInstallerKey = QStringLiteral("Installer");
const QString kUnsourced = QStringLiteral("не прочитана из панели и не загружена из файла");

// A slot whose action button offers to delete holds a device.
const QString kDelete = QStringLiteral("Удалить");

// Only non-checkable push buttons count as actions; a checkable button holds a setting and is
// treated as a value.
bool isAction(QWidget *w)
{
    auto *b = qobject_cast<QPushButton *>(w);
    return b && !b->isCheckable();
}

bool isFlag(const QString &shown)
{
    return shown == flagShown(true) || shown == flagShown(false);
}

// Drops mnemonic ampersands, collapses whitespace and removes trailing colons, so "&Name: "
// becomes "Name".
QString plainText(QString text)
{
    text.remove(QLatin1Char('&'));
    text = text.simplified();
    while (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text.trimmed();
}

// The group (and the tab above it) a table stands in.
QString tableTitle(QWidget *w)
{
    QStringList parts;
    // Climbs to the enclosing page. It keeps only the innermost titled group and puts the text of
    // each enclosing tab in front of it, outermost first.
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        if (qobject_cast<TPageBase *>(p))
            break;
        if (auto *g = qobject_cast<QGroupBox *>(p); g && parts.isEmpty() && !g->title().isEmpty())
            parts << plainText(g->title());
        // A tab's page is a child of the QTabWidget's internal stack, so the tab widget is the
        // page's grandparent.
        if (auto *tabs = qobject_cast<QTabWidget *>(
                p->parentWidget() ? p->parentWidget()->parentWidget() : nullptr))
            if (const int i = tabs->indexOf(p); i >= 0 && !tabs->tabText(i).isEmpty())
                parts.prepend(plainText(tabs->tabText(i)));
    }
    // A group titled like its tab would otherwise be named twice: tab "Zones" holding group
    // "Zones" gives "Zones", not "Zones: Zones".
    parts.removeDuplicates();
    return parts.join(QStringLiteral(": "));
}

// One grid of the page while it is gathered.
struct Grid
{
    QString title;
    // Heading of the number column; tableOf falls back to "№" when it is empty.
    QString numberHeading;
    // Number of section rows gathered before the grid's first control; it becomes Table::at, which
    // places the table among those rows.
    int at = 0;
    // A heading may have several parts: the first is shared by a run of columns, the rest name the
    // column within that run.
    QMap<int, QStringList> headings;     // by column
    QMap<int, QString> rowTexts;         // by row
    QMap<int, QMap<int, QString>> cells; // row -> column -> shown
    QMap<int, QString> actions;          // row -> action button's text
};

// Slot numbers and numbered check boxes are recognised by this whole-integer test.
bool numeric(const QString &s)
{
    bool ok = false;
    s.toInt(&ok);
    return ok;
}

// What a device slot shows but the installer does not set (the sensor's
// type, as the panel reports it) still says what the row is.
void addShownState(QGridLayout *grid, Grid &g)
{
    // Only read-only edits in rows that already hold a setting are added, so the shown state gets
    // a column without creating rows of its own.
    for (int i = 0; i < grid->count(); ++i) {
        auto *edit = qobject_cast<QLineEdit *>(grid->itemAt(i)->widget());
        if (!edit || !edit->isReadOnly())
            continue;
        ControlValues::Cell cell;
        if (!ControlValues::tableCell(edit, &cell) || !g.rowTexts.contains(cell.row))
            continue;
        g.headings.insert(cell.column, cell.heading);
        g.cells[cell.row][cell.column] = edit->text();
    }
}

// A check box numbered by its text, in a titled group of nothing else.
QGroupBox *numberedBoxes(QWidget *w)
{
    // The group qualifies only when its direct children are check boxes and labels and every
    // visible box is labelled with a number; any other child disqualifies it.
    auto *box = qobject_cast<QCheckBox *>(w);
    auto *group = box ? qobject_cast<QGroupBox *>(box->parentWidget()) : nullptr;
    if (!group || group->title().isEmpty())
        return nullptr;
    for (QWidget *child : group->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        auto *b = qobject_cast<QCheckBox *>(child);
        if (!b && !qobject_cast<QLabel *>(child))
            return nullptr;
        if (b && !b->isHidden() && !numeric(b->text()))
            return nullptr;
    }
    return group;
}

// Turns a gathered grid into a table: the slot number first, then one column per heading, with
// runs of flag columns merged. Rows follow QMap order, which is ascending row index.
Table tableOf(const Grid &g)
{
    Table t;
    t.title = g.title;
    t.at = g.at;
    t.columns << (g.numberHeading.isEmpty() ? QStringLiteral("№") : g.numberHeading);
    // Flags under one heading split by number ("Номера разделов" 1..6) make
    // one column listing the ones set.
    struct Column
    {
        QString title;
        QList<int> sources;
        QStringList parts;
        bool list = false;
        QString heading;
    };
    QList<Column> columns;
    for (auto it = g.headings.constBegin(); it != g.headings.constEnd(); ++it) {
        const QStringList &h = *it;
        // A column counts as flags when every cell it has shows a flag value; a column with no
        // cells counts as flags too.
        bool flags = true;
        for (auto r = g.cells.constBegin(); r != g.cells.constEnd(); ++r)
            if (r->contains(it.key()) && !isFlag(r->value(it.key())))
                flags = false;
        // Flag columns headed (P, 1) and then (P, 2) become one column P; a row with both flags
        // set shows "1, 2" there.
        if (flags && h.size() > 1 && !columns.isEmpty() && columns.last().list &&
            columns.last().title == h.first()) {
            columns.last().sources << it.key();
            columns.last().parts << h.mid(1).join(QLatin1Char(' '));
            continue;
        }
        Column c;
        c.list = flags && h.size() > 1;
        c.title = c.list ? h.first() : h.join(QLatin1Char(' '));
        // A run of columns under one heading: the heading once, then the numbers.
        if (!c.list && h.size() > 1 && !columns.isEmpty() && !columns.last().list &&
            columns.last().heading == h.first())
            c.title = h.mid(1).join(QLatin1Char(' '));
        // Kept so that the next column can tell whether it continues the same run.
        c.heading = h.size() > 1 ? h.first() : QString();
        c.sources << it.key();
        c.parts << h.mid(1).join(QLatin1Char(' '));
        columns << c;
    }
    for (const Column &c : columns)
        t.columns << c.title;
    for (auto r = g.rowTexts.constBegin(); r != g.rowTexts.constEnd(); ++r) {
        const QMap<int, QString> cells = g.cells.value(r.key());
        // A row with an action button is kept only if the button offers deletion. Any other row is
        // kept only if some cell is neither empty nor the unset flag.
        if (g.actions.contains(r.key())) {
            if (!g.actions.value(r.key()).contains(kDelete))
                continue; // an empty slot
        } else {
            bool used = false;
            for (const QString &v : cells)
                used = used || !(v.isEmpty() || v == flagShown(false));
            if (!used)
                continue;
        }
        QStringList row{*r};
        for (const Column &c : columns) {
            if (!c.list) {
                row << cells.value(c.sources.first());
                continue;
            }
            QStringList set;
            for (int k = 0; k < c.sources.size(); ++k)
                if (cells.value(c.sources[k]) == flagShown(true))
                    set << c.parts[k];
            // A dash marks a list column in which none of the flags is set.
            row << (set.isEmpty() ? QStringLiteral("—") : set.join(QStringLiteral(", ")));
        }
        t.rows << row;
    }
    return t;
}

// Tables of numbered slots split over tabs ("1–16", "17–32") read as one.
void joinSlotTables(QList<Table> &tables)
{
    // A table counts as slots when every row starts with a number, which an empty table also
    // satisfies.
    const auto slots = [](const Table &t) {
        for (const QStringList &r : t.rows)
            if (!numeric(r.first()))
                return false;
        return true;
    };
    for (int i = 0; i < tables.size(); ++i)
        for (int j = i + 1; j < tables.size();) {
            // Only tables with identical columns are joined. j moves on only when nothing was
            // removed, because removeAt shifts the next table into position j.
            if (tables[i].columns != tables[j].columns || !slots(tables[i]) || !slots(tables[j])) {
                ++j;
                continue;
            }
            tables[i].rows += tables[j].rows;
            // The joined table spans several groups or tabs, so no single title fits it.
            tables[i].title.clear();
            // The joined table stands where the earlier of its parts stood.
            tables[i].at = qMin(tables[i].at, tables[j].at);
            tables.removeAt(j);
        }
    for (Table &t : tables)
        if (slots(t))
            std::stable_sort(t.rows.begin(), t.rows.end(),
                             [](const QStringList &a, const QStringList &b) {
                                 return a.first().toInt() < b.first().toInt();
                             });
}

QString boardName(int kind)
{
    return kind == 2 ? QStringLiteral("сухие контакты (%1)").arg(kind)
                     : QStringLiteral("стандартная (%1)").arg(kind);
}

// What the installer reads for a value; "да"/"нет" for flags.
QString shownValue(const SettingValue &v, QWidget *w)
{
    if (v.secret)
        return v.value.isEmpty() ? QString() : kSecret;
    // A combo box with no current item shows a dash instead of the stored value.
    if (auto *list = qobject_cast<QComboBox *>(w); list && list->currentIndex() < 0)
        return QStringLiteral("—");
    // The display text from the dump is preferred; the raw value is used only when that text is
    // empty.
    return v.shown.isEmpty() ? v.value : v.shown;
}
} // namespace

Data collect(MainWindow *form, const QString &installer)
{
    Data d;
    d.made = QDateTime::currentDateTime();
    d.installer = installer;
    if (!form)
        return d;
    const PanelIdentity &id = form->device()->id;
    QString imei;
    // Keeps only the digits of the status panel's text, dropping any label around the number.
    if (QLabel *panel = form->statusPanel(MainWindow::PanelImei))
        for (const QChar c : panel->text())
            if (c.isDigit())
                imei += c;
    const auto orDash = [](const QString &s) { return s.isEmpty() ? QStringLiteral("—") : s; };
    d.identity << Row{QStringLiteral("IMEI"), orDash(imei)}
               << Row{QStringLiteral("Версия прошивки"), orDash(id.FirmwareText)}
               << Row{QStringLiteral("Плата"),
                      id.FirmwareBuild ? boardName(id.BoardKind) : QStringLiteral("—")}
               << Row{QStringLiteral("Процессор"), orDash(id.ChipName)};
    QString object;
    // Read from the general page's edit found by object name; a missing page or edit leaves the
    // row with a dash.
    if (TPageBase *general = form->page(PageCode::General))
        if (auto *edit = general->findChild<QLineEdit *>(QStringLiteral("etO")))
            object = edit->text();
    d.identity << Row{QStringLiteral("Номер объекта"), orDash(object)};

    // compactRelay fills this across all relay pages. The key row is added only after the loop,
    // when every relay has contributed its reactions.
    QStringList reactionKey; // shared by the relays
    QList<int> relaySections;
    for (int code : withChildren(auditedPages())) {
        TPageBase *page = form->page(code);
        // Pages the panel does not have (another build, an absent relay) are left out.
        if (!page || !form->tree()->hasPage(code))
            continue;
        // A child page is also skipped when its parent page reports it absent.
        if (const PageEntry *e = PageRegistry::find(code); e && e->parent)
            if (TPageBase *parent = form->page(e->parent);
                parent && !parent->childPagePresent(code))
                continue;
        Section s;
        s.title = PageRegistry::caption(code);
        // Values nobody read, loaded or typed are the program's defaults, not
        // the panel's: a handover report must not pass them off as settings.
        // The SMS texts are the exception: the program keeps them from one
        // run to the next (its working template), so they are shown as such.
        const bool held = PageSource::of(form, code) == PageSource::Kind::Held;
        SettingsDump values = ControlValues::dump(page);
        // A non-held page ends here with one unsourced row, unless it is the SMS page with values.
        // A held SMS page with no values passes on to the next test.
        if (!held && (code != PageCode::Sms || values.isEmpty())) {
            s.rows << Row{QStringLiteral("—"), kUnsourced};
            d.pages << s;
            continue;
        }
        if (code == PageCode::Sms && values.isEmpty()) {
            s.rows << Row{QStringLiteral("—"), QStringLiteral("шаблон SMS не загружен: текстов нет")};
            d.pages << s;
            continue;
        }
        if (!held)
            s.rows << Row{QStringLiteral("Источник"),
                          QStringLiteral("тексты, которые хранит программа (шаблон SMS); "
                                         "не прочитаны из панели")};
        // Slot numbers not yet read on this page go into one row ahead of the settings.
        PageSource::IdleSlots idle;
        PageSource::addIdleSlots(form, code, idle);
        if (idle.numbers.contains(code))
            s.rows << Row{QStringLiteral("Не прочитаны из панели и не загружены из файла"),
                          QStringLiteral("№ ") + idle.numbers.value(code)};
        // In the order the page shows them: tab by tab.
        const auto tabPath = [page](const QString &name) {
            QList<int> path;
            QWidget *w = page->findChild<QWidget *>(name);
            for (QWidget *p = w; p && p != page; p = p->parentWidget())
                if (auto *tabs = qobject_cast<QTabWidget *>(
                        p->parentWidget() ? p->parentWidget()->parentWidget() : nullptr))
                    if (const int i = tabs->indexOf(p); i >= 0)
                        path.prepend(i);
            return path;
        };
        QHash<QString, QList<int>> paths;
        for (const SettingValue &v : values)
            paths.insert(v.control, tabPath(v.control));
        // The sort is stable, so controls on the same tab keep the dump's order.
        std::stable_sort(values.begin(), values.end(),
                         [&](const SettingValue &a, const SettingValue &b) {
                             return paths.value(a.control) < paths.value(b.control);
                         });
        // A radio group's choice is found by looking up each of its buttons by name here.
        QHash<QString, QString> byName;
        for (const SettingValue &v : values)
            byName.insert(v.control, v.value);
        // The first button of each radio group already written; every button of the group comes
        // through the dump, but the group gets one row.
        QSet<QWidget *> choicesDone;
        // Each group box is mapped to the index of its row in s.rows, so later boxes append to
        // that row.
        QHash<QGroupBox *, int> numbered;
        // Grids in the order they were first met, because the QHash below has no order.
        QList<QObject *> gridOrder;
        QHash<QObject *, Grid> grids;
        for (const SettingValue &v : values) {
            if (!v.onScreen)
                continue;
            QWidget *w = page->findChild<QWidget *>(v.control);
            if (!w)
                continue;
            ControlValues::Cell cell;
            if (ControlValues::tableCell(w, &cell)) {
                if (!grids.contains(cell.table)) {
                    gridOrder << cell.table;
                    Grid g;
                    g.title = tableTitle(w);
                    g.numberHeading = cell.rowHeading;
                    // Marks the grid's place among the rows gathered so far; html() later splits
                    // the rows at this point.
                    g.at = int(s.rows.size());
                    grids.insert(cell.table, g);
                }
                Grid &g = grids[cell.table];
                // Every control registers its row label, action buttons included, so a row whose
                // only control is a button still exists.
                g.rowTexts.insert(cell.row, cell.rowText);
                if (isAction(w)) {
                    g.actions.insert(cell.row, qobject_cast<QPushButton *>(w)->text());
                    continue;
                }
                g.headings.insert(cell.column, cell.heading);
                const QList<QAbstractButton *> choices = ControlValues::radioGroup(w);
                // In a table the chosen button's text fills the cell, or an empty string when no
                // button is set.
                if (choices.size() > 1) {
                    QString chosen;
                    for (QAbstractButton *b : choices)
                        if (byName.value(b->objectName()) == QLatin1String("true"))
                            chosen = ControlValues::choiceText(b);
                    g.cells[cell.row][cell.column] = chosen;
                    continue;
                }
                g.cells[cell.row][cell.column] = shownValue(v, w);
                continue;
            }
            // Action buttons outside a table carry no setting of their own.
            if (isAction(w))
                continue;
            const QList<QAbstractButton *> choices = ControlValues::radioGroup(w);
            if (choices.size() > 1) {
                // Keyed by the group's first button, so the group is written once, at whichever of
                // its buttons comes first.
                if (choicesDone.contains(choices.first()))
                    continue;
                choicesDone.insert(choices.first());
                QString chosen = QStringLiteral("—");
                for (QAbstractButton *b : choices)
                    if (byName.value(b->objectName()) == QLatin1String("true"))
                        chosen = ControlValues::choiceText(b);
                s.rows << Row{ControlValues::groupCaption(w), chosen};
                continue;
            }
            // A group of numbered boxes (partitions on a button): the numbers set.
            if (QGroupBox *group = numberedBoxes(w)) {
                if (!numbered.contains(group)) {
                    // The group's row is reserved at the first box seen and filled as boxes come;
                    // boxes 1 and 3 checked give "1, 3".
                    numbered.insert(group, int(s.rows.size()));
                    s.rows << Row{plainText(group->title()), QString()};
                }
                if (v.value == QLatin1String("true")) {
                    QString &set = s.rows[numbered.value(group)].value;
                    set += (set.isEmpty() ? QString() : QStringLiteral(", ")) +
                           ControlValues::choiceText(w);
                }
                continue;
            }
            s.rows << Row{ControlValues::captionOf(w), shownValue(v, w)};
        }
        // A group with no box checked shows a dash instead of an empty value.
        for (const int at : std::as_const(numbered))
            if (s.rows[at].value.isEmpty())
                s.rows[at].value = QStringLiteral("—");
        for (QObject *key : gridOrder) {
            Grid &g = grids[key];
            // Shown-state columns are added only for layout grids that already have setting
            // columns.
            if (auto *grid = qobject_cast<QGridLayout *>(key); grid && !g.headings.isEmpty())
                addShownState(grid, g);
            Table t = tableOf(g);
            // A title that only repeats the section or page caption is dropped.
            if (t.title == s.title || t.title == PageRegistry::caption(code))
                t.title.clear();
            // When only the number column is left, the grid collapses into one row listing the
            // slot numbers, inserted at the grid's place.
            if (t.columns.size() == 1) {
                // Only presence (a keypad is there or not): the numbers in use.
                QStringList numbers;
                for (const QStringList &r : t.rows)
                    numbers << r.first();
                s.rows.insert(qMin(g.at, int(s.rows.size())),
                              Row{g.title.isEmpty() ? QStringLiteral("В работе") : g.title,
                                  numbers.isEmpty() ? QStringLiteral("нет")
                                                    : numbers.join(QStringLiteral(", "))});
                // Tables placed after the inserted row move down by one, so html() still splits
                // the rows at the same point.
                for (Table &other : s.tables)
                    if (other.at > g.at)
                        ++other.at;
                continue;
            }
            s.tables << t;
        }
        joinSlotTables(s.tables);
        // Only sections that compactRelay actually reshaped receive the key row later.
        if (PageRegistry::isRelayPage(code) && compactRelay(s, reactionKey))
            relaySections << int(d.pages.size());
        // A page with nothing in play (no device registered) still says so.
        if (s.rows.isEmpty() && s.tables.isEmpty())
            s.rows << Row{QStringLiteral("—"), QStringLiteral("нет настроек в работе")};
        d.pages << s;
    }
    // The key is added only here, because a later relay may add reactions that earlier relays' key
    // rows must list too.
    for (int i : relaySections)
        addReactionKey(d.pages[i], reactionKey);
    return d;
}

QString html(const Data &data)
{
    const auto esc = [](const QString &s) { return s.toHtmlEscaped(); };
    QString out;
    out += QStringLiteral(
        "<html><head><meta charset=\"utf-8\"><title>Отчёт о настройках</title>"
        "<style>body{font-family:'DejaVu Sans',sans-serif;font-size:9pt}"
        "h1{font-size:14pt}h2{font-size:11pt;margin-top:12pt}h3{font-size:9pt;margin-top:6pt}"
        "td,th{padding:1pt 4pt;vertical-align:top}"
        "th{text-align:left;background:#e8e8e8}</style></head><body>");
    out += QStringLiteral("<h1>Отчёт о настройках панели</h1>");
    out += QStringLiteral("<p>Дата: %1<br>Составил: %2</p>")
               .arg(esc(data.made.toString(QStringLiteral("dd.MM.yyyy HH:mm"))),
                    esc(data.installer.isEmpty() ? QStringLiteral("—") : data.installer));
    const auto table = [&](const QList<Row> &rows) {
        QString t = QStringLiteral("<table border=\"1\" cellspacing=\"0\" width=\"100%\">"
                                   "<tr><th width=\"60%\">Настройка</th><th>Значение</th></tr>");
        for (const Row &r : rows)
            t +=
                QStringLiteral("<tr><td>%1</td><td>%2</td></tr>").arg(esc(r.setting), esc(r.value));
        return t + QStringLiteral("</table>");
    };
    const auto grid = [&](const Table &t) {
        QString g;
        if (!t.title.isEmpty())
            g += QStringLiteral("<h3>%1</h3>").arg(esc(t.title));
        // The heading row repeats on every page a long table runs over.
        g += QStringLiteral("<table border=\"1\" cellspacing=\"0\" width=\"100%\"><thead><tr>");
        for (const QString &c : t.columns)
            g += QStringLiteral("<th>%1</th>").arg(esc(c));
        g += QStringLiteral("</tr></thead>");
        for (const QStringList &r : t.rows) {
            g += QStringLiteral("<tr>");
            for (const QString &v : r)
                g += QStringLiteral("<td>%1</td>").arg(esc(v));
            g += QStringLiteral("</tr>");
        }
        // A table without rows still shows its headings, followed by one line spanning every
        // column.
        if (t.rows.isEmpty())
            g += QStringLiteral("<tr><td colspan=\"%1\">нет устройств в работе</td></tr>")
                     .arg(t.columns.size());
        return g + QStringLiteral("</table>");
    };
    out += QStringLiteral("<h2>Панель</h2>") + table(data.identity);
    for (const Section &s : data.pages) {
        out += QStringLiteral("<h2>%1</h2>").arg(esc(s.title));
        // done counts the rows already written. Each table first writes the rows up to its at,
        // clamped between done and the row count. With 5 rows and tables at 2 and 4, the output is
        // rows 0–1, a table, rows 2–3, a table, then row 4.
        int done = 0;
        for (const Table &t : s.tables) {
            const int at = qBound(done, t.at, int(s.rows.size()));
            if (at > done)
                out += table(s.rows.mid(done, at - done));
            done = at;
            out += grid(t);
        }
        // A section without tables always gets its rows table, even when it has no rows.
        if (done < s.rows.size() || s.tables.isEmpty())
            out += table(s.rows.mid(done));
    }
    out += QStringLiteral("</body></html>");
    return out;
}

bool write(const QString &path, const Data &data, QString *error)
{
    const auto failed = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("Не удалось записать отчёт %1: %2").arg(path, why);
        return false;
    };
    // The suffix alone decides the format, case-insensitively; any suffix other than pdf, html or
    // htm is refused before a file is opened.
    const QString suffix = QFileInfo(path).suffix().toLower();
    const bool pdf = suffix == QLatin1String("pdf");
    if (!pdf && suffix != QLatin1String("html") && suffix != QLatin1String("htm"))
        return failed(QStringLiteral("отчёт пишется в файл .pdf или .html"));
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any earlier file at the path as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failed(file.errorString());
    const QString text = html(data);
    if (pdf) {
        QPdfWriter writer(&file);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        writer.setTitle(QStringLiteral("Отчёт о настройках панели"));
        writer.setCreator(QStringLiteral("velmar-config"));
        QTextDocument doc;
        // Laid out for the writer's own resolution: measured against the
        // screen's, the text took half the page's width.
        doc.documentLayout()->setPaintDevice(&writer);
        doc.setHtml(text);
        // The page size is the printable area in the writer's pixels, so the text is paginated to
        // A4 less the 15 mm margins.
        doc.setPageSize(writer.pageLayout().paintRectPixels(writer.resolution()).size());
        doc.print(&writer);
    } else if (file.write(text.toUtf8()) < 0) {
        file.cancelWriting();
        return failed(file.errorString());
    }
    // Errors from the PDF path also surface here, since that path checks nothing before the
    // commit.
    if (!file.commit())
        return failed(file.errorString());
    return true;
}

QString rememberedInstaller(const IniFile &config)
{
    return config.value(kSection, kInstallerKey);
}

void rememberInstaller(IniFile &config, const QString &name)
{
    config.setValue(kSection, kInstallerKey, name);
}

} // namespace SettingsReport
