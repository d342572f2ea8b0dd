#include "AppInfo.h"

#include "GitCommit.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

QString programVersion()
{
    const QString commit = QStringLiteral(VELMAR_GIT_COMMIT);
    // The commit tells two builds of one version apart when a site reports a fault.
    return commit.isEmpty() ? QStringLiteral(VELMAR_VERSION)
                            : QStringLiteral("%1 (%2)").arg(QStringLiteral(VELMAR_VERSION), commit);
}

QString versionText()
{
    return QStringLiteral("velmar-config %1\n").arg(programVersion());
}

bool installQtRussian()
{
    // Lives as long as the application; installed once.
    static QTranslator *translator = nullptr;
    if (translator)
        return true;
    auto *t = new QTranslator(QCoreApplication::instance());
    if (!t->load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    translator = t;
    return true;
}
