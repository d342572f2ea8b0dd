/*
 * Compares every setting on the window's pages with the value "Все настройки по умолчанию" would
 * give it, without touching the visible pages. Hidden shadow pages are filled from the live pages,
 * then each runs its defaults(), and the two are compared control by control. Radio buttons of one
 * group count as a single choice, and each row keeps the raw default for restore() besides the
 * texts shown. line() makes a tab-separated record with secrets masked.
 */
#include "DefaultsDiff.h"

#include "audit/ControlValues.h"
#include "link/DevVelmar.h"
#include "link/PageRegistry.h"
#include "ui/MainWindow.h"
#include "ui/PageBase.h"

#include <QAbstractButton>
#include <QHash>
#include <QSet>

namespace DefaultsDiff {

namespace {
const QString kSecret = QStringLiteral("****");
const QString kNone = QStringLiteral("—");

QString shown(const SettingValue &v)
{
    // The display text falls back to the raw value when the control gives none.
    return v.shown.isEmpty() ? v.value : v.shown;
}

// Tabs and line breaks become spaces, so each record stays on one line with exactly four
// tab-separated fields: "a\tb" becomes "a b".
QString oneLine(QString text)
{
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// Skips null entries and returns the first page with the code, or nullptr.
TPageBase *find(const QList<TPageBase *> &pages, int code)
{
    for (TPageBase *p : pages)
        if (p && p->pageCode() == code)
            return p;
    return nullptr;
}
} // namespace

QList<int> pages()
{
    QList<int> codes;
    for (int code : PageRegistry::allDefaultsOrder())
        if (code != PageCode::History)
            codes.append(code);
    return codes;
}

QList<Row> differences(const QList<TPageBase *> &livePages, const PageFactory &factory,
                       TDevVelmar &device, IniFile *config)
{
    const QList<int> codes = pages();
    // Shadows are built only for the codes that hold panel settings, which leaves out History.
    ShadowPages shadows(device, factory, config, codes);
    // Each shadow starts as the window's page, so what defaults() leaves
    // alone stays equal; then the defaults, as the command applies them.
    for (int code : codes)
        if (TPageBase *shadow = shadows.page(code))
            ControlValues::assign(shadow, dumpPages(livePages, {code}, true));
    for (int code : codes)
        if (TPageBase *shadow = shadows.page(code))
            shadow->defaults();

    QList<Row> rows;
    for (int code : codes) {
        TPageBase *live = find(livePages, code);
        // A page with no live or no shadow copy gives no rows.
        if (!live || !shadows.page(code))
            continue;
        QHash<QString, SettingValue> defaults;
        // Keyed by control name; a repeated name keeps the last entry.
        for (const SettingValue &v : ControlValues::dump(shadows.page(code)))
            defaults.insert(v.control, v);
        const SettingsDump values = ControlValues::dump(live);
        QHash<QString, QString> liveValues;
        for (const SettingValue &v : values)
            liveValues.insert(v.control, v.value);
        QSet<QString> choicesDone;
        for (const SettingValue &v : values) {
            QWidget *w = live->findChild<QWidget *>(v.control);
            // A choice among radio buttons is one setting: the button chosen.
            if (const QList<QAbstractButton *> choices = ControlValues::radioGroup(w);
                v.onScreen && choices.size() > 1) {
                // Each group is handled once, keyed by its first button's name; its other buttons
                // are skipped.
                if (choicesDone.contains(choices.first()->objectName()))
                    continue;
                choicesDone.insert(choices.first()->objectName());
                QAbstractButton *chosen = nullptr;
                QAbstractButton *byDefault = nullptr;
                for (QAbstractButton *b : choices) {
                    if (liveValues.value(b->objectName()) == QLatin1String("true"))
                        chosen = b;
                    if (defaults.value(b->objectName()).value == QLatin1String("true"))
                        byDefault = b;
                }
                // Equal also when neither side has a checked button, so that gives no row.
                if (chosen == byDefault)
                    continue;
                Row r;
                r.page = code;
                r.pageCaption = PageRegistry::caption(code);
                // The row names the default button, or the chosen one when no default exists; with
                // no default the stored value is "false", so restoring unchecks the chosen button.
                r.control = (byDefault ? byDefault : chosen)->objectName();
                r.caption = ControlValues::groupCaption(w);
                r.defaultValue = byDefault ? QStringLiteral("true") : QStringLiteral("false");
                r.defaultShown = byDefault ? ControlValues::choiceText(byDefault) : kNone;
                r.valueShown = chosen ? ControlValues::choiceText(chosen) : kNone;
                rows.append(r);
                continue;
            }
            const auto it = defaults.constFind(v.control);
            // Plain settings count only when on screen, with a known default and a different raw
            // value; display texts are not compared.
            if (!v.onScreen || it == defaults.constEnd() || it->value == v.value)
                continue;
            Row r;
            r.page = code;
            r.pageCaption = PageRegistry::caption(code);
            r.control = v.control;
            // Without a widget the control name serves as caption.
            r.caption = w ? ControlValues::captionOf(w) : v.control;
            r.defaultValue = it->value;
            r.defaultShown = shown(*it);
            r.valueShown = shown(v);
            r.secret = v.secret;
            rows.append(r);
        }
    }
    return rows;
}

QList<Row> differences(MainWindow *form, const PageFactory &factory)
{
    if (!form)
        return {};
    return differences(form->pages(), factory, *form->device(), &form->config().ini());
}

// Returns false when the page or control is gone; otherwise it writes just this one default into
// the live control.
bool restore(const QList<TPageBase *> &livePages, const Row &row)
{
    TPageBase *live = find(livePages, row.page);
    if (!live || !live->findChild<QWidget *>(row.control))
        return false;
    SettingValue v;
    v.page = row.page;
    v.control = row.control;
    v.value = row.defaultValue;
    ControlValues::assign(live, {v});
    return true;
}

QString shownDefault(const Row &row)
{
    // Secret values are masked in every text output.
    return row.secret ? kSecret : row.defaultShown;
}

QString shownValue(const Row &row)
{
    return row.secret ? kSecret : row.valueShown;
}

QString line(const Row &row)
{
    return QStringList{oneLine(row.pageCaption), oneLine(row.caption), oneLine(shownDefault(row)),
                       oneLine(shownValue(row))}
        .join(QLatin1Char('\t'));
}

} // namespace DefaultsDiff
