#pragma once

#include <QString>

class QProgressBar;
class QWidget;

// Field conversions shared by the pages; no state, usable on any thread
// (except ApplyDefaults and the waits, which touch widgets: main thread).

// The useful part of a panel reply: "ERR" when the panel refused (a line
// that ends in "ERR"), else the text before "OK" without surrounding blanks
// and control characters; an "OK" that stands as a line of its own counts
// first.
QString ExtractPayload(const QString &reply);
// The same text with its blanks: only line ends and other control characters
// around it are removed (a text the panel keeps with a trailing blank).
QString ExtractText(const QString &reply);
// Where word first stands as a whole line of text; a last line without its
// line end counts when unterminated is true. -1: nowhere.
qsizetype WordLine(const QString &text, QLatin1StringView word, bool unterminated,
                   Qt::CaseSensitivity cs = Qt::CaseInsensitive);
// A line of the reply ends in "ERR" (blanks after it aside): the panel's
// refusal, alone or after what it had begun to say ("12ERR"). The letters
// inside a value ("TERRA", "ERROR.ru") are the value's.
bool RefusedLine(const QString &reply);

// Four hex digits become 16 characters '0'/'1', most significant bit first.
// On failure the text is left trimmed and upper-cased, and false is returned.
bool HexToBits(QString &text);

// "1 ч 0 мин 5 сек " and the like; always ends with a blank.
QString DurationText(qint64 seconds);

// Russian letters to Latin letter groups, for SMS texts.
QString Transliterate(const QString &text);

// Wired-loop levels (ADC units) to kilo-ohms and back; "обрыв" is open circuit.
// offset: the level is counted from 64 (as the sliders do).
QString LoopLevelToText(int level, bool offset);
int TextToLoopLevel(const QString &text, bool offset);

QString ReverseText(const QString &text);

// Sets every control of the page that carries a default mark to that default,
// in creation order.
void ApplyDefaults(QWidget *page);

// The folder of the program file, with a trailing separator.
QString programFolder();

// Waits ms milliseconds while the window keeps handling its events.
void ResponsiveWait(int ms);
// The same, advancing bar by one every stepMs milliseconds.
void ResponsiveWaitWithProgress(int ms, int stepMs, QProgressBar *bar);
