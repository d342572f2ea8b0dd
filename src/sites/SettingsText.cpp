/*
 * Reads INI-style settings bytes line by line without a full parser. eachLine() splits at '\n',
 * tracks the current [section] and passes every line, with its section, key and value when it has
 * them, to a callback. withoutSecrets() and hasSecrets() use it to copy all but secret lines byte
 * for byte. entries() keeps the first value of each lower-cased section/key for changes() and
 * value(). changesText() and parseChanges() turn a change list into tab-separated lines and back.
 */
#include "SettingsText.h"

#include <QStringDecoder>

namespace {

struct Entry
{
    QString section;
    QString key;
    QString value;
};

QString decode(QByteArrayView bytes)
{
    // A fresh decoder for each piece, so no partial state carries from one piece to the next.
    QStringDecoder d("windows-1251");
    return d.decode(bytes);
}

// Calls f(section, key, value, line) for each "key=value" line, and
// f(section, {}, {}, line) for any other line.
template <typename F> void eachLine(const QByteArray &file, F f)
{
    QString section;
    qsizetype from = 0;
    while (from < file.size()) {
        qsizetype end = file.indexOf('\n', from);
        // The end includes the '\n', so a line handed on keeps its break and appending lines
        // rebuilds the file exactly. A last line without '\n' runs to the end of the file.
        end = end < 0 ? file.size() : end + 1;
        const QByteArrayView line(file.constData() + from, end - from);
        QByteArrayView body = line;
        // Trailing '\n' and '\r' are both dropped, so CRLF files parse like LF files.
        while (!body.isEmpty() && (body.back() == '\n' || body.back() == '\r'))
            body.chop(1);
        const QByteArrayView trimmed = body.trimmed();
        if (trimmed.startsWith('[') && trimmed.endsWith(']')) {
            // The brackets are cut off and the name trimmed: "[ Main ]" becomes "Main".
            section = decode(trimmed.sliced(1, trimmed.size() - 2)).trimmed();
            f(section, QString(), QString(), line);
        } else if (const qsizetype eq = body.indexOf('=');
                   eq > 0 && !trimmed.startsWith(';') && !section.isEmpty()) {
            // A setting needs '=' after at least one character, must not start with ';' and must
            // follow a section header. The key is trimmed but the value is not: "Port = COM1"
            // gives key "Port" and value " COM1".
            f(section, decode(body.first(eq)).trimmed(), decode(body.sliced(eq + 1)), line);
        } else {
            // Blank lines, comments and lines before any section come with an empty key, so
            // callers keep them unchanged.
            f(section, QString(), QString(), line);
        }
        from = end;
    }
}

QList<Entry> entries(const QByteArray &file)
{
    QList<Entry> out;
    // Keys are compared through secretKey(), so "Port" and "PORT" in one section are the same
    // setting.
    QSet<QString> seen;
    eachLine(file, [&](const QString &s, const QString &k, const QString &v, QByteArrayView) {
        // The first of a repeated key is the one a reader takes.
        if (!k.isEmpty() && !seen.contains(SettingsText::secretKey(s, k))) {
            seen.insert(SettingsText::secretKey(s, k));
            out.append({s, k, v});
        }
    });
    return out;
}

QString flat(QString text)
{
    // Tabs and line breaks become blanks so that a value cannot split a changesText() field or
    // line.
    for (QChar &c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    return text;
}

} // namespace

namespace SettingsText {

QString secretKey(const QString &section, const QString &key)
{
    // For example ("Main", "Port") gives "main/port". Both lookups and the secret set use this
    // form.
    return (section + QLatin1Char('/') + key).toLower();
}

QByteArray withoutSecrets(const QByteArray &file, const SecretKeys &secrets)
{
    QByteArray out;
    out.reserve(file.size());
    eachLine(file, [&](const QString &s, const QString &k, const QString &, QByteArrayView line) {
        // Every line whose key is secret is dropped, not just the first of a repeated key. Lines
        // without a key are always kept.
        if (k.isEmpty() || !secrets.contains(secretKey(s, k)))
            out.append(line);
    });
    return out;
}

bool hasSecrets(const QByteArray &file, const SecretKeys &secrets)
{
    // Each dropped line holds at least "k=", so the copy is shorter exactly when some secret line
    // was present.
    return withoutSecrets(file, secrets).size() != file.size();
}

QList<Change> changes(const QByteArray &older, const QByteArray &newer, const SecretKeys &secrets)
{
    // Both sides are read through entries(), so only the first of a repeated key is compared.
    const QList<Entry> a = entries(older);
    const QList<Entry> b = entries(newer);
    QHash<QString, const Entry *> before;
    for (const Entry &e : a)
        before.insert(secretKey(e.section, e.key), &e);
    // Only non-empty secret values are masked, so a secret that was added or removed still shows
    // as empty on one side.
    const auto shown = [&](const Entry &e, const QString &v) {
        return secrets.contains(secretKey(e.section, e.key)) && !v.isEmpty()
                   ? QString::fromLatin1(Mask)
                   : v;
    };
    QList<Change> out;
    QSet<QString> inNewer;
    for (const Entry &e : b) {
        const QString id = secretKey(e.section, e.key);
        inNewer.insert(id);
        const Entry *old = before.value(id);
        const QString was = old ? old->value : QString();
        // A key new in newer is listed even when its value is empty, with before empty too.
        if (!old || was != e.value)
            out.append({e.section, e.key, shown(e, was), shown(e, e.value)});
    }
    // Keys only older held come after newer's, with an empty after. For example, older "a=1" and
    // newer "a=2", "b=3" give (a, 1, 2) then (b, "", 3).
    for (const Entry &e : a)
        if (!inNewer.contains(secretKey(e.section, e.key)))
            out.append({e.section, e.key, shown(e, e.value), QString()});
    return out;
}

QString changesText(const QList<Change> &changes)
{
    QString text;
    for (const Change &c : changes)
        text += flat(c.section) + QLatin1Char('\t') + flat(c.key) + QLatin1Char('\t') +
                flat(c.before) + QLatin1Char('\t') + flat(c.after) + QLatin1Char('\n');
    return text;
}

QList<Change> parseChanges(const QString &text)
{
    QList<Change> out;
    // Blank lines are skipped, and each remaining line must split into exactly four fields.
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList f = line.split(QLatin1Char('\t'));
        // Lines without a section or key are dropped as malformed.
        if (f.size() == 4 && !f[0].isEmpty() && !f[1].isEmpty())
            out.append({f[0], f[1], f[2], f[3]});
    }
    return out;
}

QString value(const QByteArray &file, const QString &section, const QString &key)
{
    // A linear scan, matching case-insensitively and returning the first of a repeated key, as a
    // reader would.
    for (const Entry &e : entries(file))
        if (secretKey(e.section, e.key) == secretKey(section, key))
            return e.value;
    return {};
}

} // namespace SettingsText
