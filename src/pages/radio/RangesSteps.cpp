// The ranges page on the worker: one read of all seven first numbers and a
// write of each.
#include "RangesPage.h"

#include "link/DevVelmar.h"
#include "ui/PageSteps.h"

using namespace RangeCodec;

namespace {

const QString kReadError = QStringLiteral("Ошибка при чтении диапазонов!");
const QString kWriteError = QStringLiteral("Ошибка при записи диапазонов!");

} // namespace

namespace {

using namespace PageKit;

// These are the object names of the seven start edits in row order, so the n-th decoded value
// lands in the n-th edit.
QStringList startEdits()
{
    QStringList out;
    for (const Row &r : rows())
        out << QString::fromLatin1(r.start);
    return out;
}

QStringList labels()
{
    QStringList out;
    for (int i = 0; i < Count; ++i)
        out << labelName(i);
    return out;
}

// One read field covers the whole page. The answer to readCommand goes through decode, and each of
// the seven numbers becomes decimal text for its start edit. A refused answer gives nullopt for
// the field.
const Field kRead{startEdits(),
                  labels(),
                  {readCommand(),
                   [](const QString &p) -> std::optional<Values> {
                       const auto v = decode(p);
                       if (!v)
                           return std::nullopt;
                       Values out;
                       for (int n : *v)
                           out << QString::number(n);
                       return out;
                   },
                   Fatal | DecodeEmpty}};

// The panel's answers to the writes are not looked at.
QList<Field> writes()
{
    // This builds one write field per row, each bound to that row's start edit. v[0] is the single
    // value of that single edit, and writeCommand turns it into the "+Order" line for index i.
    QList<Field> out;
    for (int i = 0; i < Count; ++i)
        out << Field{
            {QString::fromLatin1(rows()[i].start)},
            {},
            {},
            {[i](const Values &v, const Run &) { return std::optional(writeCommand(i, v[0])); },
             Unchecked}};
    return out;
}

} // namespace

bool RangesPage::readFromPanel(TDevVelmar &dev)
{
    // The step list is built once, on the first read, and every later read of any page reuses it.
    static const QList<Step> steps = readSteps({kRead});
    return Run(dev, this, kReadError).run(steps);
}

bool RangesPage::writeToPanel(TDevVelmar &dev)
{
    static const QList<Step> steps = writeSteps(writes());
    return Run(dev, this, kWriteError).run(steps);
}
