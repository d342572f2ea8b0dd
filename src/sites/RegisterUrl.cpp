#include "RegisterUrl.h"

#include <QDir>
#include <QUrl>

QString RegisterUrls::defaultPath(const QString &configDir)
{
    return QDir(configDir).filePath(QStringLiteral("sites.db"));
}

QString RegisterUrl::display() const
{
    if (engine == Engine::SQLite)
        return path;
    QString text = QStringLiteral("postgresql://");
    if (!user.isEmpty())
        text += user + QLatin1Char('@');
    text += host.startsWith(QLatin1Char('/')) ? QString() : host;
    if (port > 0)
        text += QLatin1Char(':') + QString::number(port);
    text += QLatin1Char('/') + database;
    if (host.startsWith(QLatin1Char('/')))
        text += QStringLiteral("?host=") + host;
    return text;
}

bool RegisterUrls::parse(const QString &text, const QString &configDir, RegisterUrl *url,
                         QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // out is copied to *url only on success, so a failed parse leaves *url unchanged.
    RegisterUrl out;
    const QString t = text.trimmed();
    const qsizetype scheme = t.indexOf(QLatin1String("://"));
    // A scheme needs at least one character before "://" and is compared in lower case.
    const QString schemeName = scheme > 0 ? t.left(scheme).toLower() : QString();
    if (schemeName == QLatin1String("postgresql") || schemeName == QLatin1String("postgres")) {
        const auto decoded = [](const QString &part) {
            return QUrl::fromPercentEncoding(part.toUtf8());
        };
        out.engine = RegisterUrl::Engine::PostgreSQL;
        QString rest = t.mid(scheme + 3);
        const QString query = rest.section(QLatin1Char('?'), 1);
        rest = rest.section(QLatin1Char('?'), 0, 0);
        const qsizetype slash = rest.indexOf(QLatin1Char('/'));
        const QString authority = slash < 0 ? rest : rest.left(slash);
        out.database = slash < 0 ? QString() : decoded(rest.mid(slash + 1));
        // Splitting at the last '@' lets the user part hold earlier '@' characters.
        const qsizetype at = authority.lastIndexOf(QLatin1Char('@'));
        const QString userInfo = at < 0 ? QString() : authority.left(at);
        QString hostPort = authority.mid(at + 1);
        out.user = decoded(userInfo.section(QLatin1Char(':'), 0, 0));
        // Everything after the first ':' of the user part is the password, including any further
        // colons.
        out.password = decoded(userInfo.section(QLatin1Char(':'), 1));
        QString portText;
        // A bracketed host is kept whole, with no port split off.
        if (!hostPort.startsWith(QLatin1Char('[')) && hostPort.contains(QLatin1Char(':'))) {
            portText = hostPort.section(QLatin1Char(':'), 1);
            hostPort = hostPort.section(QLatin1Char(':'), 0, 0);
        }
        out.host = decoded(hostPort);
        // Only "host" and "port" are accepted, and they override what the authority gave; any
        // other key fails the parse.
        for (const QString &item : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
            const QString key = item.section(QLatin1Char('='), 0, 0);
            const QString value = decoded(item.section(QLatin1Char('='), 1));
            if (key == QLatin1String("host"))
                out.host = value;
            else if (key == QLatin1String("port"))
                portText = value;
            else
                return fail(
                    QStringLiteral("Неизвестный параметр адреса базы PostgreSQL: %1").arg(key));
        }
        if (!portText.isEmpty()) {
            bool ok = false;
            out.port = portText.toInt(&ok);
            // A port must be a number from 1 to 65535.
            if (!ok || out.port < 1 || out.port > 65535)
                return fail(
                    QStringLiteral("Неверный порт в адресе базы PostgreSQL: %1").arg(portText));
        }
        // The database name is required and may not contain '/'.
        if (out.database.isEmpty() || out.database.contains(QLatin1Char('/')))
            return fail(QStringLiteral("В адресе базы PostgreSQL нет имени базы: %1")
                            .arg(QStringLiteral("postgresql://пользователь@сервер/база")));
        *url = out;
        return true;
    }
    // Blank text, once trimmed, becomes sites.db in the config folder.
    QString path = t.isEmpty() ? defaultPath(configDir) : t;
    if (path.startsWith(QLatin1String("sqlite://"), Qt::CaseInsensitive))
        path = path.mid(9);
    else if (path.startsWith(QLatin1String("sqlite:"), Qt::CaseInsensitive))
        path = path.mid(7);
    else if (path.contains(QLatin1String("://")))
        return fail(QStringLiteral("Неизвестный вид базы: %1 (файл SQLite или postgresql://)")
                        .arg(t.section(QLatin1String("://"), 0, 0)));
    if (path.isEmpty())
        return fail(QStringLiteral("Не указан файл реестра объектов"));
    out.path = QDir::cleanPath(path);
    *url = out;
    return true;
}
