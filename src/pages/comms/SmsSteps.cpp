// The SMS page on the worker: the walk of its texts in the panel's order and
// the read and write of each.
#include "SmsPage.h"

#include "link/DevVelmar.h"
#include "ui/PageSteps.h"

#include <QLabel>
#include <QLineEdit>
#include <QMutexLocker>

namespace {

using namespace PageKit;

const QString kReadError = QStringLiteral("Ошибка при чтении SMS!");
const QString kWriteError = QStringLiteral("Ошибка при записи SMS!");

} // namespace

QList<SmsPage::Slot> SmsPage::walk() const
{
    // The panel takes its texts group by group in a fixed order, whatever
    // order the template lists the groups in.
    QList<Slot> out;
    for (const QString &box : SmsTemplate::boxes())
        for (const Built &b : m_built) {
            if (b.group.box != box)
                continue;
            for (int i : b.fields)
                out << Slot{m_edits[i]->objectName(), m_legends[i]->objectName(),
                            m_edits[i]->property("smsNumber").toInt(),
                            qMax(m_minBuilds[i], b.group.minBuild)};
        }
    return out;
}

bool SmsPage::readFromPanel(TDevVelmar &dev)
{
    // The fields are known only on the main thread; the walk is taken there.
    QList<Slot> texts;
    if (!dev.runOnMain([&] { texts = walk(); }))
        return false;
    {
        // Another panel's texts say nothing of this one's.
        QMutexLocker lock(&m_panelMutex);
        if (m_panelTextsOwner != dev.id.Imei) {
            m_panelTexts.clear();
            m_panelTextsOwner = dev.id.Imei;
        }
    }
    QList<Step> steps;
    for (const Slot &s : texts) {
        // The page shows the text without the blanks around it and keeps it
        // as the panel has it, so that a write changes nothing unasked.
        const auto keep = [this, number = s.number](const QString &p) -> std::optional<Values> {
            QMutexLocker lock(&m_panelMutex);
            m_panelTexts.insert(number, p);
            return Values{SmsTemplate::shownText(p)};
        };
        steps << readStep(Field{{s.edit},
                                {s.legend},
                                {SmsTemplate::readCommand(s.number), keep, DecodeEmpty | KeepBlanks,
                                 Gate{.minBuild = s.minBuild}}});
    }
    return Run(dev, this, kReadError).run(steps);
}

bool SmsPage::writeToPanel(TDevVelmar &dev)
{
    QList<Slot> texts;
    if (!dev.runOnMain([&] { texts = walk(); }))
        return false;
    // Texts read from another panel are given like a template's: trimmed and
    // ended by the blank.
    const bool samePanel = panelTextsOwner() == dev.id.Imei;
    QList<Step> steps;
    for (const Slot &s : texts) {
        const auto body = [this, s, samePanel](Run &run) {
            const QString text = run.value(s.edit);
            // The panel's own text goes back as it is, blanks included, while
            // the field shows it unchanged; an empty one is left alone. A text
            // the installer typed or a template gave is trimmed and ended by
            // the one blank the panel puts between the texts of a message.
            const QMap<int, QString> panel = samePanel ? panelTexts() : QMap<int, QString>{};
            const auto held = panel.constFind(s.number);
            const bool asRead = held != panel.cend() && SmsTemplate::shownText(*held) == text;
            if (asRead && held->isEmpty())
                return true;
            const auto command = asRead ? SmsTemplate::exactWriteCommand(s.number, *held)
                                        : SmsTemplate::writeCommand(s.number, text);
            if (!command || !run.write(*command, {s.legend}))
                run.fail(QStringLiteral("Ошибка при записи SMS: \"%1\"").arg(text));
            return true;
        };
        steps << Step{body, 0, Gate{.minBuild = s.minBuild}, {s.edit, s.legend}};
    }
    return Run(dev, this, kWriteError).run(steps);
}
