#include "GprsCodec.h"

#include "settings/IniFile.h"

namespace GprsCodec {

std::optional<int> pauseIndex(const QString &payload)
{
    const QString head = payload.trimmed().left(2);
    if (head.size() < 2 || !head.at(0).isDigit() || !head.at(1).isDigit())
        return std::nullopt;
    const int index = head.toInt() - 5;
    if (index < 0 || index >= PauseItems)
        return std::nullopt;
    return index;
}

std::optional<QString> pauseCommand(int index)
{
    if (index < 0 || index >= PauseItems)
        return std::nullopt;
    return QStringLiteral("+GT=%1").arg((index + 5) * 100, 4, 10, QLatin1Char('0'));
}

std::optional<int> pauseBetweenItems(const QString &payload)
{
    const QString t = payload.trimmed();
    if (t.size() != 4)
        return std::nullopt;
    for (const QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    const int value = t.toInt();
    if (!pauseIndex(t) || value % 100 == 0)
        return std::nullopt;
    return value;
}

QString pauseValueText(int value)
{
    // Minutes with their hundredths, as the panel counts them: "7,5 минуты".
    QString minutes = QString::number(value / 100) + QLatin1Char(',') +
                      QString::number(value % 100).rightJustified(2, QLatin1Char('0'));
    while (minutes.endsWith(QLatin1Char('0')))
        minutes.chop(1);
    return minutes + QStringLiteral(" минуты (как в панели)");
}

QString pauseValueCommand(int value)
{
    return QStringLiteral("+GT=%1").arg(value, 4, 10, QLatin1Char('0'));
}

int pauseNearestIndex(int value)
{
    const int minutes = value / 100 + (value % 100 > 50 ? 1 : 0);
    return qBound(0, minutes - 5, PauseItems - 1);
}

bool compression(const QString &payload)
{
    return payload == QLatin1String("1");
}

QString compressionCommand(bool on)
{
    return on ? QStringLiteral("+P=1") : QStringLiteral("+P=0");
}

std::optional<int> waitSeconds(const QString &payload)
{
    bool ok = false;
    const int halves = payload.trimmed().toInt(&ok, 16);
    if (!ok || halves < 0)
        return std::nullopt;
    return halves / 2;
}

std::pair<int, QString> waitCommand(const QString &editText)
{
    bool ok = false;
    int seconds = editText.trimmed().toInt(&ok);
    if (!ok)
        seconds = UnreadableWaitSeconds;
    seconds = qBound(MinWaitSeconds, seconds, MaxWaitSeconds);
    return {seconds, QStringLiteral("+dg=") +
                         QString::number(seconds * 2, 16).toUpper().rightJustified(2, u'0')};
}

bool identPasswordOk(const QString &text)
{
    if (text.size() != IdentPasswordLength)
        return false;
    for (const QChar c : text)
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')))
            return false;
    return true;
}

bool sendableText(const QString &text, int maxLength)
{
    if (text.size() > maxLength)
        return false;
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    return true;
}

bool portText(const QString &text, int maxLength)
{
    if (text.size() > maxLength)
        return false;
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

Defaults Defaults::fromIni(const IniFile &ini)
{
    const QString section = QStringLiteral("GPRSDefaults");
    Defaults d;
    const auto take = [&](const char *key, QString &value) {
        if (ini.contains(section, QLatin1String(key)))
            value = ini.value(section, QLatin1String(key));
    };
    take("Phone", d.phone);
    take("APN", d.apn);
    take("User", d.user);
    take("Password", d.password);
    take("Server", d.server);
    take("Port", d.port);
    take("IdentPassword", d.identPassword);
    // A password the panel cannot take is no default.
    if (!identPasswordOk(d.identPassword))
        d.identPassword = Defaults().identPassword;
    return d;
}

QHash<QString, QString> Defaults::byControl() const
{
    return {{QStringLiteral("etSIM1Phone"), phone},
            {QStringLiteral("etSIM1ADDR"), apn},
            {QStringLiteral("etSIM1LOGIN"), user},
            {QStringLiteral("etSIM1PSWD"), password},
            {QStringLiteral("etSIM1IP"), server},
            {QStringLiteral("etSIM1Port"), port},
            {QStringLiteral("etSIM1SPSWD"), identPassword},
            {QStringLiteral("etServerAddr2"), server},
            {QStringLiteral("etServerPort2"), port},
            {QStringLiteral("etServerPswd2"), identPassword}};
}

QHash<QString, QString> fillEmpty(QHash<QString, QString> f, const Defaults &defaults)
{
    const QHash<QString, QString> def = defaults.byControl();
    const auto plain = [&](const char *name) {
        const QString n = QLatin1String(name);
        if (f.contains(n) && f.value(n).isEmpty())
            f[n] = def.value(n);
    };
    const auto backup = [&](const char *mainName, const char *backupName) {
        const QString m = QLatin1String(mainName), b = QLatin1String(backupName);
        if (!f.contains(b) || !f.value(b).isEmpty())
            return;
        f[b] = f.value(m).isEmpty() ? def.value(b) : f.value(m);
    };
    for (const char *n : {"etSIM1Phone", "etSIM1ADDR", "etSIM1LOGIN", "etSIM1PSWD", "etSIM1SPSWD"})
        plain(n);
    backup("etSIM1IP", "etServerAddr2");
    backup("etSIM1Port", "etServerPort2");
    for (const char *n : {"etSIM1IP", "etSIM1Port", "etServerAddr2", "etServerPort2", "etSIM1SPSWD",
                          "etServerPswd2"})
        plain(n);
    return f;
}

namespace {

// In read order.
const TextField kTexts[] = {
    {"etSIM1Phone", "lbetSIM1Phone", "Номер телефона GPRS", "GC", 8, TextField::Dial},
    {"etSIM1ADDR", "lbetSIM1ADDR", "Точка доступа GPRS", "GN", 32, TextField::Any},
    {"etSIM1LOGIN", "lbetSIM1LOGIN", "Имя пользователя GPRS", "GU", 16, TextField::Any},
    {"etSIM1PSWD", "lbetSIM1PSWD", "Пароль пользователя GPRS", "GP", 16, TextField::Any},
    {"etSIM1IP", "lbetSIM1IP", "IP адрес сервера 1", "GS0", 16, TextField::Any},
    {"etSIM1SPSWD", "lbetSIM1SPSWD", "Пароль для идентификации через GPRS 1", "GI0", 8,
     TextField::Latin},
    {"etSIM1Port", "lbetSIM1Port", "Порт сервера 1", "GG0", 5, TextField::Digits},
    {"etServerAddr2", "lbServerAddr2", "IP адрес сервера 2", "GS1", 15, TextField::Any},
    {"etServerPort2", "lbServerPort2", "Порт сервера 2", "GG1", 8, TextField::Digits},
    {"etServerPswd2", "lbServerPswd2", "Пароль для идентификации через GPRS 2", "GI1", 8,
     TextField::Latin},
};

} // namespace

const TextField &text(const char *edit)
{
    for (const TextField &t : kTexts)
        if (qstrcmp(t.edit, edit) == 0)
            return t;
    Q_UNREACHABLE();
}

} // namespace GprsCodec
