#pragma once

#include "RelayCodec.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// Relay settings templates: files "<name>.rtmpl" in the folder
// "RelayTemplates", each 198 little-endian 32-bit legend indexes (the 180
// reaction buttons for output, partition, event, then the 18 state buttons
// for output, block). The relay's partition is not part of a template.
namespace RelayTemplate {

inline constexpr int Values = RelayCodec::ReactionButtons + RelayCodec::StateButtons; // 198
inline constexpr int FileSize = Values * 4;                                           // 792
inline const QString Extension = QStringLiteral(".rtmpl");
inline const QString FolderName = QStringLiteral("RelayTemplates");
inline const QString NewName = QStringLiteral("Новый шаблон настройки радиореле");

using Legends = std::array<int, Values>;

// A file's bytes. nullopt, with the reason for the user, when the file is
// not exactly one template or holds a value no button can show.
std::optional<Legends> decode(const QByteArray &bytes, QString *why = nullptr);
QByteArray encode(const Legends &legends);

// Why a name cannot become a file name (empty: it can). Names are kept to
// plain file names: no folders, no "..", nothing the file system reserves.
QString nameProblem(const QString &name);

// The folder of templates and its files. list() gives the names without the
// extension, sorted; find() the existing name that equals name ignoring case.
QString folder();
QString pathOf(const QString &name);
QStringList list();
std::optional<QString> find(const QString &name);

// File work; each returns false with the reason for the user. A save writes
// the whole file or leaves the old one as it was.
bool load(const QString &name, Legends &legends, QString *why);
bool save(const QString &name, const Legends &legends, QString *why);
bool remove(const QString &name, QString *why);
bool rename(const QString &from, const QString &to, QString *why);

} // namespace RelayTemplate
