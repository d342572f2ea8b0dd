#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <optional>

// The radio relays as the panel exchanges them: the event reaction table
// ("+dr"), the relay answer with its state record ("+df"), the relay
// partition list ("+dz"), and the legends that stand for the bytes. Plain
// functions, no widgets. Relays, outputs, partitions, events and blocks are
// counted from 1 as the pages show them unless a name says "index".
namespace RelayCodec {

inline constexpr int Relays = 5;
inline constexpr int Outputs = 6;
inline constexpr int Partitions = 6;
inline constexpr int Events = 5;
inline constexpr int Records = Events * Partitions;  // 30
inline constexpr int RecordBytes = Relays * Outputs; // 30
inline constexpr int StateBlocks = 3;
inline constexpr int Legends = 13;
inline constexpr int StateLegends = 5; // only 0..4 are states
inline constexpr int NoReaction = 12;
inline constexpr int ReactionButtons = Outputs * Partitions * Events; // 180 per page
inline constexpr int StateButtons = Outputs * StateBlocks;            // 18 per page
inline constexpr quint8 EmptyByte = 0xFF;

// Legend index <-> the byte the panel stores. A byte outside the table is legend 0.
quint8 legendByte(int legend);
int legendOf(int byte);
QString legendCaption(int legend);
bool validReaction(int legend);
bool validState(int legend);
// A state the panel may hold though the picker does not offer it: the
// timed switch-ons 0C..0F (legends 5..8), which the live report names. The
// page shows it and sends it back until the installer picks a state.
bool panelState(int legend);

// Record r = 6 × (event - 1) + (partition - 1); its event code.
int recordIndex(int event, int partition);
quint16 eventCode(int record);
std::optional<int> recordOfCode(quint16 code);
QString codeText(quint16 code); // four upper-case hex digits
// Byte b = 6 × (relay - 1) + (output - 1) of a record.
int byteIndex(int relay, int output);

// Row captions of the five events on a relay page.
QString eventCaption(int event);

using RecordBytesArray = std::array<quint8, RecordBytes>;

// The reaction table the five relay pages share. reread: it must be read from
// the panel again before it is used.
struct ReactionTable
{
    std::array<quint16, Records> codes{};
    std::array<RecordBytesArray, Records> bytes{};
    bool reread = true;

    ReactionTable() { reset(); }
    // Codes from the event table, every byte FF.
    void reset();
};

// One "+dr" answer: the code and its 30 bytes (a byte that is no hex pair is
// FF). nullopt when the code is no number.
struct EventRecord
{
    quint16 code = 0;
    RecordBytesArray bytes{};
};
std::optional<EventRecord> decodeEventRecord(const QString &payload);
// Puts the answer into the record with its code; false (nothing changed)
// when the code is no number or not one of the 30.
bool applyEventRecord(ReactionTable &table, const QString &payload);

QString eventReadCommand(quint16 code);
QString eventWriteCommand(quint16 code, const RecordBytesArray &bytes);

// The legends of one page's reaction buttons, in the order of
// reactionIndex (o, p, e).
using PageReactions = std::array<int, ReactionButtons>;
int reactionIndex(int output, int partition, int event);
PageReactions reactionsOf(const ReactionTable &table, int relay);
void mergeReactions(ReactionTable &table, int relay, const PageReactions &legends);

// The states of one relay: [block - 1][output - 1], legend indexes.
using States = std::array<std::array<int, Outputs>, StateBlocks>;
int stateIndex(int output, int block); // order of the template file
States defaultStates();

// "+df" k answer: the relay number a (0-based) it names, whether it is
// present, and its states when it is. nullopt when the answer is too short
// for what it says, or names no relay.
struct RelayAnswer
{
    int number = 0;
    bool present = false;
    States states{};
};
std::optional<RelayAnswer> decodeRelayAnswer(const QString &payload);
QString relayReadCommand(int number);
QString stateWriteCommand(int number, const States &states);

// "+dz": five partition indexes (0..5), relay 1 first.
std::optional<std::array<int, Relays>> decodePartitions(const QString &payload);
QString partitionWriteCommand(int number, int partitionIndex);

// Control names of the relay pages.
QString reactionName(int output, int partition, int event); // "R1R2S3"
QString stateName(int output, int block);                   // "R1S2"

} // namespace RelayCodec
