#pragma once

#include "PanelModel.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace sim {

// One piece of a reply: sent after waiting delayMs.
struct Chunk
{
    QByteArray bytes;
    int delayMs = 0;
};

// How the line carries replies; each switch stands for something a real line does.
struct LineBehaviour
{
    int chunks = 1;            // a reply split into this many reads
    int chunkDelayMs = 0;      // pause between the chunks of a reply
    bool echoSeparate = false; // the echo in a chunk of its own
    bool lowerCaseOk = false;  // "ok" instead of "OK"
    bool silent = false;       // commands are recorded but get no answer at all
    int replyDelayMs = 0;      // a slow panel: pause before the first byte of a reply
    QByteArray garbage;        // bytes sent before every reply
    bool pace = false;         // 19200 baud, 11 bits a character
};

// Microseconds a byte takes on the real line (11 bits at 19200 baud).
inline constexpr int ByteTimeUs = 573;

QByteArray toWire(const QString &text);
QString fromWire(const QByteArray &bytes);

// The bytes of one reply, cut as the behaviour says. echo is the command as
// received, without its line end. event (may be empty) goes between the echo
// and the answer, a link-loss word (may be empty) ends the reply in its place.
QList<Chunk> frameReply(const QByteArray &echo, const Answer &answer, const LineBehaviour &b,
                        const QByteArray &event = {}, const QByteArray &linkLossWord = {});

} // namespace sim
