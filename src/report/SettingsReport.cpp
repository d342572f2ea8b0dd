#include "SettingsReport.h"

#include "audit/ControlValues.h"
#include "audit/EditMarks.h"
#include "audit/ShadowPages.h"
#include "link/DevVelmar.h"
#include "link/PageRegistry.h"
#include "settings/IniFile.h"
#include "ui/MainForm.h"
#include "ui/PageBase.h"
#include "ui/PageTree.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>

namespace SettingsReport {

namespace {
const QString kSecret = QStringLiteral("****");
const QString kSection = QStringLiteral("Report");
const QString kInstallerKey = QStringLiteral("Installer");

QString boardName(int kind)
{
    return kind == 2 ? QStringLiteral("сухие контакты (%1)").arg(kind)
                     : QStringLiteral("стандартная (%1)").arg(kind);
}

QString labelAt(QGridLayout *grid, int row, int column)
{
    QLayoutItem *item = grid->itemAtPosition(row, column);
    auto *label = item ? qobject_cast<QLabel *>(item->widget()) : nullptr;
    if (!label || label->isHidden())
        return {};
    QString text = label->text().remove(QLatin1Char('&')).simplified();
    while (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text;
}

// Controls in a table of rows and columns seldom have a label of their own:
// the row's first label and the column's heading name them.
QString gridCaption(QWidget *w)
{
    QWidget *parent = w->parentWidget();
    auto *grid = parent ? qobject_cast<QGridLayout *>(parent->layout()) : nullptr;
    const int at = grid ? grid->indexOf(w) : -1;
    if (at < 0)
        return {};
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(at, &row, &column, &rows, &columns);
    QString rowText, columnText;
    for (int c = 0; c < column && rowText.isEmpty(); ++c)
        rowText = labelAt(grid, row, c);
    for (int r = 0; r < row && columnText.isEmpty(); ++r)
        columnText = labelAt(grid, r, column);
    if (rowText.isEmpty() || columnText.isEmpty())
        return rowText + columnText;
    return rowText + QStringLiteral(", ") + columnText;
}

QString captionFor(QWidget *w, const QString &control)
{
    if (!w)
        return control;
    QString caption = ControlValues::captionOf(w);
    // The comparison falls back to the control's name; a table does better.
    if (caption.endsWith(control))
        if (const QString better = gridCaption(w); !better.isEmpty())
            caption = caption.left(caption.size() - control.size()) + better;
    return caption;
}

// What the installer reads for a value; "да"/"нет" for flags.
QString shownValue(const SettingValue &v)
{
    if (v.secret)
        return v.value.isEmpty() ? QString() : kSecret;
    return v.shown.isEmpty() ? v.value : v.shown;
}
} // namespace

Data collect(TForm1 *form, const QString &installer)
{
    Data d;
    d.made = QDateTime::currentDateTime();
    d.installer = installer;
    if (!form)
        return d;
    const PanelIdentity &id = form->device()->id;
    QString imei;
    if (QLabel *panel = form->statusPanel(TForm1::PanelImei))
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
    if (TPageBase *general = form->page(PageCode::General))
        if (auto *edit = general->findChild<QLineEdit *>(QStringLiteral("etO")))
            object = edit->text();
    d.identity << Row{QStringLiteral("Номер объекта"), orDash(object)};

    TEditMarks *marks = TEditMarks::of(form);
    for (int code : withChildren(auditedPages())) {
        TPageBase *page = form->page(code);
        // Pages the panel does not have (another build, an absent relay) are left out.
        if (!page || !form->tree()->hasPage(code))
            continue;
        if (const PageEntry *e = PageRegistry::find(code); e && e->parent)
            if (TPageBase *parent = form->page(e->parent);
                parent && !parent->childPagePresent(code))
                continue;
        Section s;
        s.title = PageRegistry::caption(code);
        // Values nobody read, loaded or typed are the program's defaults, not
        // the panel's: a handover report must not pass them off as settings.
        if (!page->sourced && !(marks && marks->editedNow(code))) {
            s.rows << Row{QStringLiteral("—"),
                          QStringLiteral("не прочитана из панели и не загружена из файла")};
            d.pages << s;
            continue;
        }
        for (const SettingValue &v : ControlValues::dump(page)) {
            if (!v.active)
                continue;
            s.rows << Row{captionFor(page->findChild<QWidget *>(v.control), v.control),
                          shownValue(v)};
        }
        // A page with nothing in play (no device registered) still says so.
        if (s.rows.isEmpty())
            s.rows << Row{QStringLiteral("—"), QStringLiteral("нет настроек в работе")};
        d.pages << s;
    }
    return d;
}

QString html(const Data &data)
{
    const auto esc = [](const QString &s) { return s.toHtmlEscaped(); };
    QString out;
    out += QStringLiteral("<html><head><meta charset=\"utf-8\"><title>Отчёт о настройках</title>"
                          "<style>body{font-family:'DejaVu Sans',sans-serif;font-size:9pt}"
                          "h1{font-size:14pt}h2{font-size:11pt;margin-top:12pt}"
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
    out += QStringLiteral("<h2>Панель</h2>") + table(data.identity);
    for (const Section &s : data.pages)
        out += QStringLiteral("<h2>%1</h2>").arg(esc(s.title)) + table(s.rows);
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
    const QString suffix = QFileInfo(path).suffix().toLower();
    const bool pdf = suffix == QLatin1String("pdf");
    if (!pdf && suffix != QLatin1String("html") && suffix != QLatin1String("htm"))
        return failed(QStringLiteral("отчёт пишется в файл .pdf или .html"));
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
        doc.setHtml(text);
        doc.print(&writer);
    } else if (file.write(text.toUtf8()) < 0) {
        file.cancelWriting();
        return failed(file.errorString());
    }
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
