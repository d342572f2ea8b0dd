// Firmware transfer: "+W" blocks of up to four rows with their check byte,
// "+EE" with the four transfer check bytes. A good finish stores the image
// and, for a test image, its version ("+v" answers it from then on).
#include "FirmwareReceiver.h"
#include "PanelModel.h"

#include <QRegularExpression>

#include <array>

namespace sim {

namespace {
// XORs the data read as hex byte pairs, and a trailing odd digit is ignored; for "01FF" that is
// 0x01 ^ 0xFF = 0xFE.
quint8 checkByte(QStringView data)
{
    quint8 x = 0;
    for (qsizetype i = 0; i + 1 < data.size(); i += 2)
        x ^= quint8(data.mid(i, 2).toUInt(nullptr, 16));
    return x;
}

std::optional<Answer> block(FirmwareReceiver &fw, const QString &command)
{
    static const QRegularExpression re(
        QStringLiteral("^\\+W([0-9A-F]{4}):((?:[0-9A-F]{32}){1,4}):([0-9A-F]{2})$"));
    static const QRegularExpression looksLikeBlock(QStringLiteral("^\\+W[0-9A-F]{4}:"));
    // The "+W" + four hex digits + ":" prefix alone claims the command, so a block with that
    // prefix but a bad body or length gets "ERR" instead of being passed on.
    if (!looksLikeBlock.match(command).hasMatch())
        return std::nullopt; // another "+W..." command
    const auto m = re.match(command);
    if (!m.hasMatch())
        return Answer::payload(QStringLiteral("ERR"));
    const int number = m.captured(1).toInt(nullptr, 16);
    const QString data = m.captured(2);
    if (checkByte(data) != m.captured(3).toUInt(nullptr, 16))
        return Answer::payload(QStringLiteral("ERR"));
    // The check byte is tested first, so a corrupted copy of the refused block does not use up its
    // one refusal.
    if (number == fw.refuseBlock) {
        fw.refuseBlock = -1;
        return Answer::payload(QStringLiteral("ERR"));
    }
    // A resent block number replaces the earlier data; the answer repeats the number exactly as it
    // was sent.
    fw.blocks.insert(number, data);
    return Answer::payload(m.captured(1));
}

std::optional<Answer> finish(PanelModel &model, FirmwareReceiver &fw, const QString &command)
{
    static const QRegularExpression re(QStringLiteral("^\\+EE([0-9A-F]{8})$"));
    const auto m = re.match(command);
    // Blocks fold in ascending block-number order, two neighbours per byte: positions 0 and 1 go
    // to byte 0, 2 and 3 to byte 1, up to 6 and 7 in byte 3, and position 8 starts over at byte 0.
    std::array<quint8, 4> sum{};
    int index = 0;
    for (const QString &data : fw.blocks) {
        sum[index % 8 / 2] ^= checkByte(data);
        ++index;
    }
    QString expected;
    for (quint8 b : sum)
        expected += QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    // An empty transfer is always refused; every refusal counts in finishRefused and leaves the
    // received blocks in place.
    if (!m.hasMatch() || fw.blocks.isEmpty() || m.captured(1) != expected) {
        ++fw.finishRefused;
        return Answer::raw(QStringLiteral("ERR\r\n"));
    }
    fw.storedRows = fw.receivedRows();
    // Clearing the blocks makes the next transfer start from nothing; an image without a test
    // version leaves versionText unchanged.
    fw.blocks.clear();
    ++fw.imagesStored;
    const QString version = FirmwareReceiver::versionIn(fw.storedRows);
    if (!version.isEmpty())
        model.versionText = version;
    return Answer::raw(QStringLiteral("OK\r\n"));
}
} // namespace

QStringList FirmwareReceiver::receivedRows() const
{
    QStringList rows;
    // Rows are cut every 32 hex digits; data taken by "+W" is always one to four whole rows.
    for (const QString &data : blocks)
        for (int i = 0; i + 32 <= data.size(); i += 32)
            rows << data.mid(i, 32);
    return rows;
}

QString FirmwareReceiver::versionIn(const QStringList &rows)
{
    if (rows.isEmpty())
        return {};
    // The first row's 32 hex digits become 16 bytes, read as Latin-1 text and matched from its
    // start.
    const QByteArray first = QByteArray::fromHex(rows.first().toLatin1());
    static const QRegularExpression re(QStringLiteral("^TEST(\\d{2}\\.\\d{3}\\.\\d{3})"));
    const auto m = re.match(QString::fromLatin1(first));
    return m.hasMatch() ? m.captured(1) : QString();
}

void installFirmwareCommands(PanelModel &m)
{
    // The model and both handlers share one receiver, so a test can set refuseBlock or read the
    // counters through model.firmware.
    m.firmware = std::make_shared<FirmwareReceiver>();
    const std::shared_ptr<FirmwareReceiver> fw = m.firmware;
    m.registerHandler(QStringLiteral("+W"),
                      [fw](PanelModel &, const QString &c) { return block(*fw, c); });
    m.registerHandler(QStringLiteral("+EE"),
                      [fw](PanelModel &model, const QString &c) { return finish(model, *fw, c); });
}

} // namespace sim
