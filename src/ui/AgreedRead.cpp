/*
 * Implements ask by calling once() up to four times and returning the first text that was already
 * seen.
 */
#include "AgreedRead.h"

#include "link/DevVelmar.h"

#include <QStringList>

namespace AgreedRead {

std::optional<QString> ask(TDevVelmar &dev, const QString &command,
                           const std::function<Asked()> &once)
{
    QStringList seen;
    for (int n = 0; n < 4; ++n) {
        const Asked a = once();
        if (!a.text && !a.answered)
            return std::nullopt;
        if (a.text && seen.contains(*a.text))
            return a.text;
        if (a.text)
            seen << *a.text;
        // The first valid answer is not logged; for example A, B, A logs once for B, then returns
        // A.
        if (n > 0 || !a.text)
            dev.log(QStringLiteral(" # Искажение на линии: ответы на ") + command +
                    QStringLiteral(" расходятся, запрос повторяется"));
    }
    return std::nullopt;
}

} // namespace AgreedRead
