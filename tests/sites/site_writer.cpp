// Stores versions and events into one site of a register, printing a line
// after each commit: "site_writer URL SITE COUNT TAG [SIZE]".
#include "sites/SiteRegister.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 5)
        return 2;
    RegisterUrl url;
    QString error;
    if (!RegisterUrls::parse(a[1], QString(), &url, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    auto reg = SiteRegister::open(url, &error);
    if (!reg) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    reg->setSecretKeys(
        {SettingsText::secretKey(QStringLiteral("formCommon"), QStringLiteral("etKey"))});
    const std::optional<Site> site = reg->site(a[2], &error);
    if (!site) {
        std::fprintf(stderr, "no site: %s\n", qPrintable(error));
        return 2;
    }
    const int count = a[3].toInt();
    const QString tag = a[4];
    const int size = a.size() > 5 ? a[5].toInt() : 0;
    for (int i = 0; i < count; ++i) {
        QByteArray file = QStringLiteral("[formCommon]\r\netO=%1\r\netKey=7486\r\nnote=%2-%3\r\n")
                              .arg(i % 10000, 4, 10, QLatin1Char('0'))
                              .arg(tag)
                              .arg(i)
                              .toLatin1();
        // A long version keeps the store busy long enough to be cut short.
        file += QByteArray("[filler]\r\n") + QByteArray(size, 'x') + "\r\n";
        const qint64 id = reg->storeVersion(site->id, {file, QStringLiteral("чтение"), "53"},
                                            OperationInput{QStringLiteral("чтение"), tag}, &error);
        if (id == 0) {
            std::fprintf(stderr, "store: %s\n", qPrintable(error));
            return 1;
        }
        // Half of the records are the other writer's too: each lands once.
        const QList<SiteEvent> events = {
            {i, QStringLiteral("01.02.26 10:%1").arg(i % 60), QStringLiteral("shared %1").arg(i)},
            {1000 + i, QStringLiteral("01.02.26 11:00"), QStringLiteral("%1 %2").arg(tag).arg(i)},
        };
        if (reg->storeEvents(site->id, events, &error) < 0) {
            std::fprintf(stderr, "events: %s\n", qPrintable(error));
            return 1;
        }
        std::printf("stored %lld\n", id);
        std::fflush(stdout);
    }
    return 0;
}
