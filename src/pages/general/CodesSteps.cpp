// The codes page on the worker: the read and the write of the ten codes and
// the programming code, with the box the write waits for when the
// programming code is also a code.
#include "CodesPage.h"

#include "PartitionsModel.h"

#include "link/DevVelmar.h"
#include "ui/PageSteps.h"

#include <QLineEdit>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

using namespace CodesCodec;
using namespace PageKit;

namespace {

// The messages the read and the write hand to Run for a failed exchange.
const QString kReadError = QStringLiteral("Ошибка при чтении кодов!");
const QString kWriteError = QStringLiteral("Ошибка при записи кодов!");
// Object names of the programming code edit and its status label, the names Run posts values to
// and marks.
const QString kProgramming = QStringLiteral("meMCode");
const QString kProgrammingLabel = QStringLiteral("Label1");

// The row binder: a record's controls, in the order of rowValues.
QStringList rowControls(int r)
{
    // Names are 1-based. Row 0 gives etCode1, then cbRazd11, cbRazd12 and so on for each
    // partition, then cbForce1.
    const int n = r + 1;
    QStringList names{QStringLiteral("etCode%1").arg(n)};
    for (int p = 1; p <= CodesCodec::Partitions; ++p)
        names << QStringLiteral("cbRazd%1%2").arg(n).arg(p);
    names << QStringLiteral("cbForce%1").arg(n);
    return names;
}

// Same order as rowControls: the code, one flag per partition, then the duress flag. Run pairs
// names and values by position, so the two lists must stay aligned.
Values rowValues(const CodeRecord &record)
{
    Values v{record.code};
    for (int p = 0; p < CodesCodec::Partitions; ++p)
        v << flagText(record.partition(p));
    v << flagText(record.duress);
    return v;
}

// Each row's number label is the status control for that record's request, in the read and the
// write alike.
QString rowLabel(int r)
{
    return QStringLiteral("lbNum%1").arg(r + 1);
}

QStringList rowLabels()
{
    QStringList out;
    for (int r = 0; r < CodesCodec::Rows; ++r)
        out << rowLabel(r);
    return out;
}

// Every control the steps touch: the programming code pair, then each row's controls and label. It
// is handed to the first step of both the read and the write.
QStringList stepControls()
{
    QStringList out{kProgramming, kProgrammingLabel};
    for (int r = 0; r < CodesCodec::Rows; ++r)
        out << rowControls(r) << rowLabel(r);
    return out;
}

// The main-thread part of every end: what the partitions allow.
void settle(Run &run, CodesPage *page, bool read)
{
    // Runs after the steps whether they succeeded or not. Only a read reports showcase breaches,
    // because only then can the rows hold values that did not pass through the page's own rules.
    run.dev().runOnMain([page, read] {
        if (PartitionsModel *partitions = page->partitions())
            partitions->requestCheck();
        page->applyRowRules();
        if (read)
            page->reportShowcaseBreaches();
    });
}

// Waits until the clash box is closed (or the session ends, or Stop); at
// once when nobody is there to close it and its text went out as a message.
void waitForClashBox(TDevVelmar &dev, CodesPage *page)
{
    // Held by shared_ptr because showClash keeps the callback. If the wait below ends on Stop or
    // session end, the box can still close later and set the flag on a live object.
    struct Closing
    {
        std::mutex mutex;
        std::condition_variable changed;
        bool closed = false;
    };
    auto closing = std::make_shared<Closing>();
    bool shown = false;
    // If runOnMain fails, or showClash finds nobody to answer, there is no wait: the function
    // returns at once.
    const bool ran = dev.runOnMain([&] {
        shown = page->showClash([closing] {
            {
                std::lock_guard lock(closing->mutex);
                closing->closed = true;
            }
            closing->changed.notify_all();
        });
    });
    if (!ran || !shown)
        return;
    // Nothing notifies on stop or cancel. The 200 ms timed wait is what lets those two conditions
    // be seen while the box is still open.
    std::unique_lock lock(closing->mutex);
    // The slices only notice a session that ends under the box.
    while (!closing->closed && !dev.stopping() && !dev.CancelRequested)
        closing->changed.wait_for(lock, std::chrono::milliseconds(200));
}

} // namespace

// Reads the count with "+k", then the programming code with "+fmr", then records 0..count-1. Only
// after all of them succeed are they posted, so a failed record changes nothing on the page.
bool CodesPage::readFromPanel(TDevVelmar &dev)
{
    struct Read
    {
        int count = 0;
        QString programming;
        QList<CodeRecord> records;
    };
    // Shared by the step lambdas, so each step sees what the steps before it stored.
    auto got = std::make_shared<Read>();
    const QList<Step> steps{
        {[got](Run &run) {
             // The count is marked against every row label, since it decides how many rows are
             // read.
             const auto count = run.askDecoded(QStringLiteral("+k"), rowLabels(), decodeCount);
             if (!count) {
                 run.failedOn(count);
                 return false;
             }
             got->count = *count;
             return true;
         },
         0,
         {},
         stepControls()},
        {[got](Run &run) {
            const QStringList label{kProgrammingLabel};
            const auto code = run.askDecoded(QStringLiteral("+fmr"), label, decodeProgrammingCode);
            if (!code) {
                run.failedOn(code);
                return false;
            }
            got->programming = *code;
            return true;
        }},
        {[got](Run &run) {
            // The halt check runs before each record. With a count of 3, records 0, 1 and 2 are
            // read with recordReadCommand(0..2) and no more.
            for (int i = 0; i < got->count; ++i) {
                if (run.halted())
                    return false;
                const QStringList label{rowLabel(i)};
                const auto record = run.askDecoded(recordReadCommand(i), label, decodeRecord);
                if (!record) {
                    run.failedOn(record);
                    return false;
                }
                got->records << *record;
            }
            return true;
        }},
        // Shown only when every record came in; rows above the count keep theirs.
        {[got](Run &run) {
             run.post(kProgramming, got->programming);
             run.mark({kProgrammingLabel}, true);
             for (int i = 0; i < got->records.size(); ++i) {
                 // Row i of the page receives record i, so posted rows start at the top in the
                 // order read.
                 run.post(rowControls(i), rowValues(got->records[i]));
                 run.mark({rowLabel(i)}, true);
             }
             return true;
         },
         NoCancel}};
    // Run carries the read's error message; the partition and row rules are applied after the run,
    // whatever its result.
    Run run(dev, this, kReadError);
    const bool ok = run.run(steps);
    settle(run, this, true);
    return ok;
}

// Takes the rows and programming code from the page, stops if they clash, rearranges the rows and
// shows them, then sends the count, the programming code and the used records, and pauses.
bool CodesPage::writeToPanel(TDevVelmar &dev)
{
    struct Write
    {
        QList<CodeRecord> rows;
        QString programming;
        int used = 0;
    };
    auto w = std::make_shared<Write>();
    const QList<Step> steps{
        {[w, this](Run &run) {
             // On a clash nothing is sent: the step waits for the box to close, then fails the
             // run.
             if (!clashes(w->rows, w->programming))
                 return true;
             waitForClashBox(run.dev(), this);
             run.failed();
             return false;
         },
         NoCancel,
         {},
         stepControls()},
        // The page shows what is sent: duplicates freed, used rows packed.
        {[w](Run &run) {
             // The rows are rearranged before anything is sent. If only rows 2 and 5 hold codes,
             // packing moves them to the top, used becomes 2, and only records 0 and 1 are
             // written.
             w->rows = arranged(w->rows);
             w->used = usedCount(w->rows);
             for (int r = 0; r < w->rows.size(); ++r)
                 run.post(rowControls(r), rowValues(w->rows[r]));
             return true;
         },
         NoCancel},
        {[w](Run &run) {
            // The count goes out through send with its answer unchecked. A failed programming code
            // write ends the run before any record is sent.
            run.send(countCommand(w->used));
            if (!run.write(programmingCodeCommand(w->programming), {kProgrammingLabel})) {
                run.failed();
                return false;
            }
            for (int i = 0; i < w->used; ++i) {
                if (run.halted())
                    return false;
                // A failed record stops the write, leaving the records after it unsent.
                if (!run.write(recordWriteCommand(i, w->rows[i]), {rowLabel(i)})) {
                    run.failed();
                    return false;
                }
            }
            return true;
        }},
        {[](Run &run) {
             run.dev().PanelPause(100);
             return true;
         },
         NoCancel}};
    Run run(dev, this, kWriteError);
    // collectRows is declared as a main-thread call. Its rows and the programming text fill w
    // before any step reads them.
    const bool ok = run.run(steps, [w, this] {
        w->rows = collectRows();
        w->programming = fieldText(meMCode->text());
    });
    // A write passes false, so no showcase breaches are reported.
    settle(run, this, false);
    return ok;
}
