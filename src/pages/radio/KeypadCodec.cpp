/*
 * Builds the keypad read command, judges presence from the answer's last character, and supplies
 * the captions, texts, colours and control names a slot shows.
 */
#include "KeypadCodec.h"

namespace KeypadCodec {

QString readCommand(int slot)
{
    // Page slot 1 is panel number 0, so slot 6 gives "+L5=?".
    return QStringLiteral("+L%1=?").arg(slot - 1, 1, 16).toUpper();
}

bool present(const QString &payload)
{
    const QString p = payload.trimmed();
    if (p.isEmpty())
        return false;
    const QChar last = p.back();
    // Presence needs a final digit other than 6; a trailing letter or a blank answer means absent.
    return last >= QLatin1Char('0') && last <= QLatin1Char('9') && last != QLatin1Char('6');
}

QString presentCaption()
{
    return QStringLiteral("Удалить");
}

SlotView slotView(bool present)
{
    if (present)
        return {presentCaption(), QStringLiteral("Добавлена"), true, QColor(0, 128, 0)};
    return {QStringLiteral("Добавить"), QStringLiteral("Отсутствует"), false, QColor(255, 0, 0)};
}

SlotNames slotNames(int slot)
{
    const QString n = QString::number(slot);
    return {QStringLiteral("lbNum") + n,    QStringLiteral("etState") + n,
            QStringLiteral("badd") + n,     QStringLiteral("Shape") + n,
            QStringLiteral("lbKeypad") + n, QStringLiteral("AddDelBut") + n};
}

} // namespace KeypadCodec
