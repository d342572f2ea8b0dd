/*
 * Builds a whole compound file that holds one named stream. The parts come in this order: a
 * header, the stream's sectors, one directory sector, the FAT sectors and, for large streams,
 * DIFAT sectors. Sector numbers count from the first sector after the header. build first settles
 * how many FAT and DIFAT sectors are needed, because those sectors must themselves be listed in
 * the FAT. It then writes each part with numbers that point into that layout.
 */
#include "CompoundFile.h"

#include <QtEndian>

namespace CompoundFile {

namespace {

constexpr int SectorSize = 512;
// 128 four-byte entries fit in one 512-byte sector.
constexpr int PerSector = SectorSize / 4; // FAT entries in a FAT sector
constexpr int HeaderDifat = 109;
constexpr quint32 FreeSect = 0xFFFFFFFF;
constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 FatSect = 0xFFFFFFFD;
constexpr quint32 DifSect = 0xFFFFFFFC;
constexpr quint32 NoStream = 0xFFFFFFFF;
constexpr int MiniCutoff = 4096;

void put16(QByteArray &b, int at, quint16 v)
{
    qToLittleEndian(v, b.data() + at);
}

void put32(QByteArray &b, int at, quint32 v)
{
    qToLittleEndian(v, b.data() + at);
}

QByteArray dirEntry(const QString &name, quint8 type, quint32 child, quint32 start, quint32 size)
{
    // A directory entry is 128 bytes. The name is UTF-16 from byte 0, and its length at byte 64
    // counts bytes including the terminator: "Workbook" gives 18; an empty name gives 0.
    QByteArray e(128, '\0');
    const QString n = name.left(31);
    for (int i = 0; i < n.size(); ++i)
        put16(e, 2 * i, n.at(i).unicode());
    put16(e, 64, quint16(name.isEmpty() ? 0 : 2 * (n.size() + 1)));
    e[66] = char(type);
    e[67] = 1; // black
    put32(e, 68, NoStream);
    put32(e, 72, NoStream);
    put32(e, 76, child);
    put32(e, 116, start);
    put32(e, 120, size);
    return e;
}

int sectorsFor(qint64 bytes)
{
    // Rounds up: 4096 bytes give 8 sectors, and 4097 bytes give 9.
    return int((bytes + SectorSize - 1) / SectorSize);
}

} // namespace

QByteArray build(const QString &streamName, const QByteArray &stream)
{
    QByteArray data = stream;
    // Short streams are zero-padded up to the cutoff, so the stream sits in ordinary sectors and
    // no mini FAT is written.
    if (data.size() < MiniCutoff)
        data.append(QByteArray(MiniCutoff - data.size(), '\0'));
    const int streamSectors = sectorsFor(data.size());

    // Sectors: the stream, one directory sector, the FAT, the DIFAT.
    int fatSectors = 0;
    int difatSectors = 0;
    // Repeats until the counts stop changing. An 8-sector stream gives a total of 9 and one FAT
    // sector; the new total of 10 still needs one, so the loop ends with one FAT sector and no
    // DIFAT.
    for (;;) {
        const int total = streamSectors + 1 + fatSectors + difatSectors;
        const int needFat = (total + PerSector - 1) / PerSector;
        // Rounds (needFat - 109) / 127 up, because each DIFAT sector lists 127 FAT sectors and
        // keeps its last entry for the next one: 110 FAT sectors need one DIFAT sector.
        const int needDifat =
            needFat > HeaderDifat ? (needFat - HeaderDifat + PerSector - 2) / (PerSector - 1) : 0;
        if (needFat == fatSectors && needDifat == difatSectors)
            break;
        fatSectors = needFat;
        difatSectors = needDifat;
    }
    const quint32 dirSector = quint32(streamSectors);
    const quint32 firstFat = dirSector + 1;
    const quint32 firstDifat = firstFat + quint32(fatSectors);

    QByteArray header(SectorSize, '\0');
    const unsigned char signature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    memcpy(header.data(), signature, sizeof signature);
    put16(header, 24, 0x003E);
    put16(header, 26, 0x0003);
    put16(header, 28, 0xFFFE);
    // Per the compound file format, a sector shift of 9 gives 512-byte sectors and 6 gives 64-byte
    // mini sectors.
    put16(header, 30, 9);
    put16(header, 32, 6);
    put32(header, 44, quint32(fatSectors));
    put32(header, 48, dirSector);
    put32(header, 56, MiniCutoff);
    put32(header, 60, EndOfChain);
    put32(header, 68, difatSectors ? firstDifat : EndOfChain);
    put32(header, 72, quint32(difatSectors));
    // The header lists up to 109 FAT sectors; any beyond that are listed in the DIFAT sectors.
    for (int i = 0; i < HeaderDifat; ++i)
        put32(header, 76 + 4 * i, i < fatSectors ? firstFat + quint32(i) : FreeSect);

    QByteArray out = header;
    out.reserve(SectorSize * (1 + streamSectors + 1 + fatSectors + difatSectors));
    out.append(data);
    // Pads the stream to whole sectors, so the directory lands exactly at sector dirSector.
    out.append(QByteArray(streamSectors * SectorSize - data.size(), '\0'));

    // The root's child 1 is the stream entry. With no mini stream, the root's start is EndOfChain
    // and its size is 0. Two empty entries fill the rest of the 512-byte sector.
    QByteArray dir = dirEntry(QStringLiteral("Root Entry"), 5, 1, EndOfChain, 0);
    dir += dirEntry(streamName, 2, NoStream, 0, quint32(data.size()));
    dir += dirEntry({}, 0, NoStream, 0, 0);
    dir += dirEntry({}, 0, NoStream, 0, 0);
    out.append(dir);

    // Every byte starts as 0xFF, which equals FreeSect, so FAT slots past the used sectors read as
    // free.
    QByteArray fat(fatSectors * SectorSize, '\xFF');
    // The stream is one chain: sector s points to s + 1, and the last sector ends the chain.
    for (int s = 0; s < streamSectors; ++s)
        put32(fat, 4 * s, s + 1 < streamSectors ? quint32(s + 1) : EndOfChain);
    put32(fat, 4 * int(dirSector), EndOfChain);
    for (int i = 0; i < fatSectors; ++i)
        put32(fat, 4 * int(firstFat + quint32(i)), FatSect);
    for (int i = 0; i < difatSectors; ++i)
        put32(fat, 4 * int(firstDifat + quint32(i)), DifSect);
    out.append(fat);

    // The FAT sectors past the header's 109, 127 to a DIFAT sector, then the
    // number of the next DIFAT sector.
    for (int d = 0; d < difatSectors; ++d) {
        QByteArray sector(SectorSize, '\xFF');
        for (int i = 0; i < PerSector - 1; ++i) {
            const int fatIndex = HeaderDifat + d * (PerSector - 1) + i;
            if (fatIndex < fatSectors)
                put32(sector, 4 * i, firstFat + quint32(fatIndex));
        }
        // The last four bytes point to the next DIFAT sector or end the chain.
        put32(sector, SectorSize - 4,
              d + 1 < difatSectors ? firstDifat + quint32(d + 1) : EndOfChain);
        out.append(sector);
    }
    return out;
}

} // namespace CompoundFile
