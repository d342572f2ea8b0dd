#include "AppInfo.h"

QString programVersion()
{
    return QStringLiteral(VELMAR_VERSION);
}
