#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// An installed firmware image: the "VER" line, then one data record per line
// (":10" + address + "00" + 16 data bytes + checksum), two 64 KB segments at
// most. The data is enciphered for the panel and passed on unchanged.
struct FirmwareImage
{
    QStringList lines; // line 0 is the "VER" line; record k is line k

    bool isEmpty() const { return lines.isEmpty(); }
    int recordCount() const { return lines.isEmpty() ? 0 : int(lines.size()) - 1; }
    QString verLine() const { return lines.value(0); }
    // The 32 hex digits of record k (1-based).
    QString recordData(int k) const;
};

// Reads a container file's bytes (Windows-1251 text, CR LF or LF). A container
// that does not hold the layout above is refused with *error, so nothing
// malformed can reach a panel.
bool readImageContainer(const QByteArray &bytes, FirmwareImage &image, QString *error = nullptr);

// "(\d+)\.(\d+)\.(\d+)([a-zA-Z]*)" in the "VER" line: the second group is the
// version line, the third the build; a group that is not a number is -1.
struct ImageVersion
{
    bool found = false;
    int major = -1;
    int line = -1;
    int build = -1;
    QString suffix;
};
ImageVersion readImageVersion(const QString &verLine);
