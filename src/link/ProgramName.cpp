/*
 * Returns one fixed string literal on each call, with no state or lookups.
 */
#include "ProgramName.h"

QString programName()
{
    return QStringLiteral("Настройка \"Вельмар\"");
}
