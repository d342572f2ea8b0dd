/*
 * Converts text to and from windows-1251 bytes and cuts one panel reply into timed chunks.
 * frameReply builds a head (garbage, optional echo, the answer's lead) and a rest (event, then
 * either the link-loss word or the answer body). It splits them by one of three rules: a thinking
 * panel sends the head, then the rest after thinkMs; echoSeparate keeps the head in a chunk of its
 * own; otherwise the whole reply is cut evenly. The first chunk waits replyDelayMs, later ones
 * chunkDelayMs.
 */
#include "Framing.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace sim {

QByteArray toWire(const QString &text)
{
    QStringEncoder enc("windows-1251");
    return enc.encode(text);
}

QString fromWire(const QByteArray &bytes)
{
    QStringDecoder dec("windows-1251");
    return dec.decode(bytes);
}

static QList<QByteArray> split(const QByteArray &bytes, int parts)
{
    QList<QByteArray> out;
    // parts is clamped to 1..size, so no piece is empty unless the input is; 10 bytes in 3 parts
    // end at 3, 6 and 10, giving pieces of 3, 3 and 4 bytes.
    parts = std::max(1, std::min<int>(parts, int(bytes.size())));
    qsizetype at = 0;
    for (int i = 0; i < parts; ++i) {
        const qsizetype end = bytes.size() * (i + 1) / parts;
        out.append(bytes.mid(at, end - at));
        at = end;
    }
    return out;
}

QList<Chunk> frameReply(const QByteArray &echo, const Answer &answer, const LineBehaviour &b,
                        const QByteArray &event, const QByteArray &linkLossWord)
{
    // No answer means no bytes at all, not even the echo or the garbage.
    if (answer.kind == Answer::Kind::None)
        return {};
    const QByteArray ok = b.lowerCaseOk ? "ok\r" : "OK\r";
    QByteArray head = b.garbage;
    if (answer.echo)
        head += echo + "\r\n";
    head += toWire(answer.lead);
    QByteArray rest;
    if (!event.isEmpty())
        rest += event + "\r\n";
    if (!linkLossWord.isEmpty()) {
        // The call is gone: nothing of the answer follows the word.
        rest += linkLossWord + "\r\n";
    } else {
        switch (answer.kind) {
        case Answer::Kind::Ok:
            rest += ok;
            break;
        case Answer::Kind::Payload:
            rest += toWire(answer.text) + "\r\n" + ok;
            break;
        case Answer::Kind::Err:
            rest += "ERR\r\n";
            break;
        case Answer::Kind::Raw:
            rest += toWire(answer.text);
            break;
        case Answer::Kind::None:
            break;
        }
    }

    QList<QByteArray> pieces;
    if (answer.thinkMs > 0 && !head.isEmpty() && !rest.isEmpty()) {
        // The panel works on the command after echoing it.
        QList<Chunk> chunks{{head, b.replyDelayMs}};
        // The rest gets one piece fewer than b.chunks so the head plus the rest make b.chunks, but
        // never fewer than one piece.
        for (const QByteArray &p : split(rest, std::max(1, b.chunks - 1)))
            chunks.append({p, chunks.size() == 1 ? answer.thinkMs : b.chunkDelayMs});
        return chunks;
    }
    if (b.echoSeparate && !head.isEmpty() && !rest.isEmpty()) {
        pieces.append(head);
        pieces.append(split(rest, std::max(1, b.chunks - 1)));
    } else {
        pieces = split(head + rest, b.chunks);
    }
    QList<Chunk> chunks;
    for (const QByteArray &p : pieces)
        chunks.append({p, chunks.isEmpty() ? b.replyDelayMs : b.chunkDelayMs});
    return chunks;
}

} // namespace sim
