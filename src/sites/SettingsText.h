#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

// A settings file as stored bytes (Windows-1251 INI text), read without the
// pages: what a version keeps in clear and what changed between two of them.
namespace SettingsText {

// Secret settings by "section/key", folded to lower case (secretKey()).
using SecretKeys = QSet<QString>;
QString secretKey(const QString &section, const QString &key);

inline constexpr const char *Mask = "****";

struct Change
{
    QString section; // the page's section
    QString key;     // the setting's name
    QString before;  // empty and absent alike: the setting was not there
    QString after;
    bool operator==(const Change &) const = default;
};

// The file's lines minus those holding a secret, byte for byte otherwise.
QByteArray withoutSecrets(const QByteArray &file, const SecretKeys &secrets);
bool hasSecrets(const QByteArray &file, const SecretKeys &secrets);

// Settings that differ, in newer's order, then those only older held;
// secrets' values as Mask.
QList<Change> changes(const QByteArray &older, const QByteArray &newer, const SecretKeys &secrets);

// One change a line, tab-separated, tabs and breaks inside values as blanks;
// parseChanges takes back what changesText wrote and skips malformed lines.
QString changesText(const QList<Change> &changes);
QList<Change> parseChanges(const QString &text);

// The value of section/key, or empty.
QString value(const QByteArray &file, const QString &section, const QString &key);

} // namespace SettingsText
