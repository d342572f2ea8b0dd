/*
 * Builds the page kit steps that move relay data between the panel, the shared RelayMemory and the
 * overview and relay pages: presence and state reads, the partition list, the reaction table read
 * and its display, and the write of table, partitions and states. Steps run on the worker and
 * reach widgets only by posting values through the device queue. The one exception is the
 * takeSnapshot callable, which calls the page getters and is handed to Run::run beside the write
 * steps. Each step that changes the table copies it from RelayMemory, edits the copy and stores it
 * back with setTable. Steps hold RelayMemory by reference, so it must outlive the run.
 */
#include "RelaySteps.h"

#include "RelayLegends.h"
#include "RelayMemory.h"
#include "RelayPage.h"
#include "RelaysOverviewPage.h"

#include "events/MsgFileU.h"
#include "link/DevVelmar.h"
#include "link/OutArray.h"

#include <QComboBox>
#include <QCoreApplication>

using namespace RelayCodec;
using PageKit::NoCancel;
using PageKit::Retried;
using PageKit::Run;

namespace RelaySteps {

// The callable copies the page pointers and the shared pointer. A relay without a page leaves its
// entries untouched (nullopt reactions and states, partition -1), and tableWrite and stateWrite
// then skip that relay.
std::function<void()> takeSnapshot(const Pages &pages, const std::shared_ptr<Snapshot> &into)
{
    return [pages, into] {
        for (int k = 0; k < Relays; ++k)
            if (RelayPage *page = pages.relays[k]) {
                into->reactions[k] = page->reactions();
                into->states[k] = page->states();
                into->partitions[k] = page->SectionNumberCombo->currentIndex();
            }
    };
}

// The message table is loaded once, on the first call. The key pads the code to three digits, so
// code 7 looks up "007"; a blank text falls back to the code shown both ways.
QString eventText(quint16 code)
{
    // The event table keys are the three decimal digits of the code and "1".
    static const TMsgFile messages = TMsgFile::loadMessages(QCoreApplication::applicationDirPath());
    const QString text =
        messages.text(TMsgFile::eventKey(QString::number(code).rightJustified(3, u'0'), false))
            .trimmed();
    return text.isEmpty() ? QStringLiteral("Событие %1 (%2)").arg(codeText(code)).arg(code) : text;
}

// One slot per relay, Relays in all. The overview gets the presence of every decoded answer. A
// page's state buttons are filled only when the relay is present, from answer.states indexed by
// block then output, both zero-based here while the button indexes are one-based. A failed slot
// records the error and returns true as a success does, so the following slots and the partition
// read still run.
QList<Step> presenceRead(const Pages &pages)
{
    const Step presence = PageKit::slotRead<RelayAnswer>(
        {.count = Relays,
         .command = relayReadCommand,
         .decode = [](int, const QString &p) { return decodeRelayAnswer(p); },
         .show =
             [pages](Run &run, int, const RelayAnswer &answer) {
                 // answer.number is zero-based; relay 1 answers with number 0.
                 const int relay = answer.number + 1;
                 if (pages.overview)
                     pages.overview->postPresence(run.dev(), relay, answer.present);
                 RelayPage *page = pages.relays[relay - 1];
                 if (answer.present && page)
                     for (int j = 1; j <= StateBlocks; ++j)
                         for (int o = 1; o <= Outputs; ++o)
                             run.dev().queue()->PostNumber(page->stateButton(o, j),
                                                           answer.states[j - 1][o - 1]);
             },
         // What the page shows of that relay stays as it was.
         .failed =
             [](Run &run, int k, const PageKit::Answer<RelayAnswer> &) {
                 run.failed(QStringLiteral("Ошибка чтения радиореле №%1").arg(k + 1));
                 return true;
             }});
    return {presence, partitionRead(pages)};
}

Step partitionRead(const Pages &pages)
{
    return {[pages](Run &run) {
        // A single retried "+dz" request gives the partition index of every relay. Entry k is
        // posted to the partition combo of relay k+1 when that page exists.
        const auto list = run.askDecoded(QStringLiteral("+dz"), {}, decodePartitions, Retried);
        if (!list) {
            run.failed(QStringLiteral("Ошибка чтения разделов радиореле"));
            return true;
        }
        for (int k = 0; k < Relays; ++k)
            if (RelayPage *page = pages.relays[k])
                run.dev().queue()->PostIndex(page->SectionNumberCombo, (*list)[k]);
        return true;
    }};
}

Step markReread(RelayMemory &memory)
{
    // NoCancel, so the mark is set even when the run is being cancelled.
    return {[&memory](Run &) {
                memory.markReread();
                return true;
            },
            NoCancel};
}

QList<Step> tableRead(RelayMemory &memory)
{
    QList<Step> steps;
    // Starts every read from a fresh table, so bytes left over from an earlier, partial read are
    // not mixed in.
    steps << Step{[&memory](Run &) {
                      ReactionTable table;
                      memory.setTable(table); // codes from the event table, FF, still to read
                      return true;
                  },
                  NoCancel};
    for (int r = 0; r < Records; ++r)
        steps << Step{[&memory, r](Run &run) {
            // The record order is fixed by eventCode(r), not by what the panel holds.
            const quint16 code = eventCode(r);
            run.dev().log(eventText(code));
            // A record of another code than the one asked for was garbled
            // on the way.
            const auto record = run.askDecoded(
                eventReadCommand(code), {},
                [code](const QString &p) {
                    auto r = decodeEventRecord(p);
                    return r && r->code == code ? r : std::nullopt;
                },
                Retried);
            if (!record) {
                run.failed(QStringLiteral("Ошибка чтения события #%1").arg(code));
                return true;
            }
            ReactionTable table = memory.table();
            // A code with no place in the table is dropped without a failure being reported.
            if (const auto at = recordOfCode(record->code)) {
                table.bytes[*at] = record->bytes;
                memory.setTable(table);
            }
            return true;
        }};
    // Reached only when every record was asked for.
    steps << Step{[&memory](Run &) {
        // A failed record does not stop the run, so this clear of reread follows even reads in
        // which a record failed.
        ReactionTable table = memory.table();
        table.reread = false;
        memory.setTable(table);
        return true;
    }};
    return steps;
}

Step showTable(const Pages &pages, RelayMemory &memory)
{
    // Reads the stored table once, then posts every reaction button of every attached relay page.
    // reactionsOf gives the page's legends for relay k+1, indexed by reactionIndex(output,
    // partition, event) with all three counted from 1.
    return {[pages, &memory](Run &run) {
                const ReactionTable table = memory.table();
                for (int k = 0; k < Relays; ++k) {
                    RelayPage *page = pages.relays[k];
                    if (!page)
                        continue;
                    const PageReactions legends = reactionsOf(table, k + 1);
                    for (int o = 1; o <= Outputs; ++o)
                        for (int p = 1; p <= Partitions; ++p)
                            for (int e = 1; e <= Events; ++e)
                                run.dev().queue()->PostNumber(page->reactionButton(o, p, e),
                                                              legends[reactionIndex(o, p, e)]);
                }
                return true;
            },
            NoCancel};
}

QList<Step> tableWrite(RelayMemory &memory, const std::shared_ptr<const Snapshot> &snapshot)
{
    QList<Step> steps;
    // Merges the snapshot's reactions into the stored table, so relays without a page keep the
    // reactions they already had there, and only the pages' buttons change what is sent.
    steps << Step{[&memory, snapshot](Run &) {
                      ReactionTable table = memory.table();
                      for (int k = 0; k < Relays; ++k)
                          if (snapshot->reactions[k])
                              mergeReactions(table, k + 1, *snapshot->reactions[k]);
                      memory.setTable(table);
                      return true;
                  },
                  NoCancel};
    for (int r = 0; r < Records; ++r)
        steps << Step{[&memory, r](Run &run) {
            const ReactionTable table = memory.table();
            // The write takes the code from the stored table's codes rather than from eventCode.
            const quint16 code = table.codes[r];
            run.dev().log(eventText(code));
            // A failed record is reported, and the next record is still written.
            if (!run.ask(eventWriteCommand(code, table.bytes[r]), {})) {
                run.failed(QStringLiteral("Ошибка записи события #%1").arg(code));
            }
            return true;
        }};
    for (int k = 0; k < Relays; ++k)
        steps << Step{[snapshot, k](Run &run) {
            const int index = snapshot->partitions[k];
            // Any index outside 0..Partitions-1, including the -1 a relay without a page keeps,
            // sends nothing.
            if (index < 0 || index >= Partitions)
                return true; // no page, or nothing chosen: the panel keeps its own
            if (!run.ask(partitionWriteCommand(k, index), {})) {
                run.failed(QStringLiteral("Ошибка при записи разделов радиореле"));
            }
            return true;
        }};
    return steps;
}

Step stateWrite(int relay, const std::shared_ptr<const Snapshot> &snapshot, int timeoutMs)
{
    return {[relay, snapshot, timeoutMs](Run &run) {
        // relay is one-based; the snapshot arrays are indexed from 0.
        const auto &states = snapshot->states[relay - 1];
        if (!states)
            return true;
        // The answer is not looked at; waiting for its "OK" (as the relay
        // deletion does) keeps an answer that comes in one piece from costing
        // three timeouts.
        QString payload;
        run.dev().Request(stateWriteCommand(relay - 1, *states), payload, {.timeoutMs = timeoutMs});
        return true;
    }};
}

} // namespace RelaySteps
