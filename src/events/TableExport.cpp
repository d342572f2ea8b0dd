/*
 * Writes tables of strings to CSV or XLSX; formatFor picks the form from the extension, ignoring
 * case. The CSV is split by ";", in UTF-8 with a byte-order mark, and goes out through QSaveFile.
 * The workbook is written by libxlsxwriter row by row in constant-memory mode to a ".part" file,
 * which is renamed over the target only after it closes without error. Its first row is a bold,
 * frozen header; each data row gets its colours, with the time column written as a date, number
 * columns as numbers and everything else as text. Formats makes one lxw_format per look and reuses
 * it.
 */
#include "TableExport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStringEncoder>

#include <xlsxwriter.h>

#include <cstdio>
#include <memory>

namespace TableExport {

std::optional<Format> formatFor(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("xls"))
        return Format::Xls;
    if (suffix == QLatin1String("csv"))
        return Format::Csv;
    if (suffix == QLatin1String("xlsx"))
        return Format::Xlsx;
    return std::nullopt;
}

namespace {

bool looksLikeFormula(const QString &cell)
{
    if (cell.isEmpty())
        return false;
    const QChar first = cell.at(0);
    // A leading "=" or "@" would be read as a formula, so csvCell puts an apostrophe before it.
    if (first == u'=' || first == u'@')
        return true;
    if (first == u'+' || first == u'-') {
        // A signal level such as "-75" is a number, not a formula.
        bool number = false;
        // "-75" parses as a number and is left as it is; "-A1" does not and gets the apostrophe.
        cell.mid(1).toDouble(&number);
        return !number;
    }
    return false;
}

QString csvCell(QString cell)
{
    if (looksLikeFormula(cell))
        cell.prepend(u'\'');
    // The separator is ";", so a cell holding it, a quote or a line end is quoted, with its quotes
    // doubled: a"b becomes "a""b".
    if (cell.contains(u';') || cell.contains(u'"') || cell.contains(u'\n') ||
        cell.contains(u'\r')) {
        cell.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        return u'"' + cell + u'"';
    }
    return cell;
}

} // namespace

QByteArray csvBytes(const QList<QStringList> &table)
{
    QString text;
    for (const QStringList &row : table) {
        for (qsizetype c = 0; c < row.size(); ++c) {
            if (c)
                text += u';';
            text += csvCell(row.at(c));
        }
        text += QStringLiteral("\r\n");
    }
    // The byte-order mark lets a spreadsheet read the text as UTF-8.
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

bool writeCsv(const QString &path, const QList<QStringList> &table, QString *error)
{
    QSaveFile f(path);
    // QSaveFile replaces the target only on commit, so a failed step leaves the old file in place.
    if (!f.open(QIODevice::WriteOnly) || f.write(csvBytes(table)) < 0 || !f.commit()) {
        if (error)
            *error = QStringLiteral("Не удалось записать файл %1: %2").arg(path, f.errorString());
        return false;
    }
    return true;
}

std::optional<NumberCell> numberCell(const QString &text)
{
    // At most 15 digits: a spreadsheet keeps no more exactly.
    const qsizetype digitsFrom = text.startsWith(u'-') ? 1 : 0;
    const qsizetype digits = text.size() - digitsFrom;
    // Digits are counted without the sign: "" and "-" give 0 and are rejected.
    if (digits < 1 || digits > 15)
        return std::nullopt;
    for (qsizetype i = digitsFrom; i < text.size(); ++i)
        if (text.at(i) < u'0' || text.at(i) > u'9')
            return std::nullopt;
    NumberCell cell;
    cell.value = text.toDouble();
    // A leading zero keeps its width through a format of zeros: "007" gets "000" and still shows
    // as 007.
    if (digits > 1 && text.at(digitsFrom) == u'0')
        cell.format = QString(digits, u'0');
    if (cell.value == 0 && digitsFrom)
        return std::nullopt; // "-0" would read back as "0"
    return cell;
}

namespace {

lxw_color_t rgb(const QColor &c)
{
    // The writer takes colours as 0xRRGGBB.
    return lxw_color_t((c.red() << 16) | (c.green() << 8) | c.blue());
}

// One format per look (colours, date or not): the workbook keeps them all.
class Formats
{
public:
    explicit Formats(lxw_workbook *book)
        : m_book(book)
    {}
    lxw_format *get(const QColor &bg, const QColor &fg, bool date, const QString &number = {})
    {
        const auto part = [](const QColor &c) {
            // Each colour is 24 bits plus a presence bit (bit 24), so black differs from no
            // colour; the foreground starts at bit 25 and the date flag at bit 50.
            return c.isValid() ? quint64(c.rgb() & 0xFFFFFF) | (quint64(1) << 24) : quint64(0);
        };
        const quint64 look = part(bg) | (part(fg) << 25) | (quint64(date) << 50);
        // No colour, no date and no number format: the writer's default format, and no entry in
        // the workbook.
        if (!look && number.isEmpty())
            return nullptr;
        const QString key = QString::number(look) + u'|' + number;
        if (lxw_format *f = m_formats.value(key))
            return f;
        lxw_format *f = workbook_add_format(m_book);
        if (bg.isValid()) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, rgb(bg));
        }
        if (fg.isValid())
            format_set_font_color(f, rgb(fg));
        if (date)
            format_set_num_format(f, "dd.mm.yy hh:mm:ss");
        else if (!number.isEmpty())
            format_set_num_format(f, number.toLatin1().constData());
        m_formats.insert(key, f);
        return f;
    }

private:
    lxw_workbook *m_book;
    QHash<QString, lxw_format *> m_formats;
};

// A cell's text as the writer takes it, in one buffer kept for all cells.
class Utf8
{
public:
    const char *operator()(const QString &text)
    {
        // One byte more for the terminating zero; the buffer only grows, and each call overwrites
        // the text the last call returned.
        const qsizetype need = m_encoder.requiredSpace(text.size()) + 1;
        if (m_buffer.size() < need)
            m_buffer.resize(need);
        char *end = m_encoder.appendToBuffer(m_buffer.data(), text);
        *end = '\0';
        return m_buffer.constData();
    }

private:
    QStringEncoder m_encoder{QStringEncoder::Utf8};
    QByteArray m_buffer;
};

} // namespace

bool writeXlsx(const QString &path, const Sheet &sheet, QString *error)
{
    const auto failed = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("Не удалось записать файл %1: %2").arg(path, why);
        return false;
    };
    const QFileInfo target(path);
    if (!target.absoluteDir().exists())
        return failed(QStringLiteral("нет папки %1").arg(target.absolutePath()));
    // Written beside the target and moved over it, so a failure leaves the old file.
    const QString temp = target.absoluteFilePath() + QStringLiteral(".part");
    const QByteArray tempName = QFile::encodeName(temp);
    lxw_workbook_options options{};
    // Rows go out in order: the writer need not hold the sheet in memory.
    options.constant_memory = LXW_TRUE;
    lxw_workbook *book = workbook_new_opt(tempName.constData(), &options);
    if (!book)
        return failed(QStringLiteral("ошибка создания книги"));
    const QByteArray name =
        (sheet.name.isEmpty() ? QStringLiteral("События") : sheet.name).toUtf8();
    lxw_worksheet *ws = workbook_add_worksheet(book, name.constData());
    // The rows go through a temporary file a few kilobytes a call by default:
    // a larger buffer saves most of the system calls of a big sheet.
    std::unique_ptr<char[]> buffer;
    // setvbuf needs the buffer to live until the stream is closed; buffer is declared in this
    // scope and lives past workbook_close.
    if (ws && ws->optimize_tmpfile) {
        constexpr size_t kBuffer = 1 << 20;
        buffer.reset(new char[kBuffer]);
        setvbuf(ws->optimize_tmpfile, buffer.get(), _IOFBF, kBuffer);
    }
    Formats formats(book);
    lxw_format *head = workbook_add_format(book);
    format_set_bold(head);

    for (int c = 0; c < sheet.headers.size(); ++c) {
        worksheet_write_string(ws, 0, lxw_col_t(c), sheet.headers.at(c).toUtf8().constData(), head);
        if (c < sheet.widths.size())
            worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), sheet.widths.at(c), nullptr);
    }
    // The header row stays in view while the sheet scrolls.
    worksheet_freeze_panes(ws, 1, 0);
    Utf8 utf8;
    // 1048575 data rows plus the header fill the sheet's 1048576 rows; any rows past that are not
    // written.
    const int maxRows = 1048575;
    const int rows = int(qMin<qsizetype>(sheet.rows.size(), maxRows));
    for (int r = 0; r < rows; ++r) {
        const QStringList &cells = sheet.rows.at(r);
        const QColor bg = sheet.backgrounds.value(r);
        const QColor fg = sheet.foregrounds.value(r);
        lxw_format *plain = formats.get(bg, fg, false);
        const lxw_row_t row = lxw_row_t(r + 1);
        // At least as many columns as headers, so a coloured row is filled to the sheet's full
        // width.
        const int columns = int(qMax<qsizetype>(cells.size(), sheet.headers.size()));
        for (int c = 0; c < columns; ++c) {
            if (c >= cells.size() || cells.at(c).isEmpty()) {
                // An empty cell is written only when the row has a format to show; otherwise it is
                // left out.
                if (plain)
                    worksheet_write_blank(ws, row, lxw_col_t(c), plain);
                continue;
            }
            const QString &text = cells.at(c);
            if (c == sheet.timeColumn && sheet.parseTime) {
                // A time that parseTime rejects falls through to the number and text cases.
                if (const auto t = sheet.parseTime(text)) {
                    const QDate &d = t->date;
                    const QTime &h = t->time;
                    lxw_datetime dt{d.year(), d.month(),  d.day(),
                                    h.hour(), h.minute(), double(h.second())};
                    worksheet_write_datetime(ws, row, lxw_col_t(c), &dt, formats.get(bg, fg, true));
                    continue;
                }
            }
            if (sheet.numberColumns.contains(c)) {
                if (const auto n = numberCell(text)) {
                    worksheet_write_number(
                        ws, row, lxw_col_t(c), n->value,
                        n->format.isEmpty() ? plain : formats.get(bg, fg, false, n->format));
                    continue;
                }
            }
            worksheet_write_string(ws, row, lxw_col_t(c), utf8(text), plain);
        }
    }
    const lxw_error closed = workbook_close(book);
    if (closed != LXW_NO_ERROR) {
        // The temporary file is removed on either failure, so only the old target remains.
        QFile::remove(temp);
        return failed(QString::fromUtf8(lxw_strerror(closed)));
    }
    if (std::rename(tempName.constData(),
                    QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        QFile::remove(temp);
        return failed(QStringLiteral("не удалось заменить файл"));
    }
    return true;
}

} // namespace TableExport
