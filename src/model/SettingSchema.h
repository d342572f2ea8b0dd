#pragma once

#include "model/ValueKind.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>

// The keys a text setting takes.
enum class SettingKeys { Any, Dial, Digits, Latin };

struct SettingLimits
{
    int maxLength = 0; // 0: no limit
    int minLength = 0;
    SettingKeys keys = SettingKeys::Any;
    int min = 0; // a number's range; both 0: none
    int max = 0;
};

// When the panel has the setting at all.
struct SettingGate
{
    int minBuild = 0;
    int belowBuild = 0; // 0: no upper limit
    int board = 0;      // 0: any board
    // Only while this control is shown on its page (a visual rule the page
    // keeps in step with the build).
    QString shownBy = {};
};

// A setting's value as text: an edit's text, "true"/"false" for a flag, a
// list's item index. Payload -> value; nothing when the answer is none.
using SettingDecode = std::function<std::optional<QString>(const QString &payload)>;
// Value -> the whole write command; nothing when the value cannot be sent.
using SettingEncode = std::function<std::optional<QString>(const QString &value)>;

// One setting of a page, declared once.
struct SettingRow
{
    QString id; // the control's object name and the settings-file key
    ValueKind kind = ValueKind::Edit;
    QString command = {}; // "GN": read "+GN", written "+GN=value"
    QString caption = {};
    QString status = {}; // the label that shows how the exchange went
    QString defaultValue = {};
    SettingLimits limits = {};
    SettingGate gate = {};
    bool secret = false;
    bool saved = true; // a key in the settings files
    // Empty: a text as it is, refused when longer than maxLength, written
    // while limits accept it.
    SettingDecode decode = {};
    SettingEncode encode = {};
    // Rules of the page, as data.
    bool emptyTakesDefault = false; // an empty value gets its default before a write
    QString fallback = {};          // ... or this setting's value, when that is not empty
    QString optionKey = {};         // the program option (current.ini) that replaces the default
    QString readBefore = {};        // read just before that setting (the panel's own order)
    QString noControl = {};         // why no control shows it (empty: a control has the id)
};

// A command that carries several settings: its fields in payload order.
struct RecordRow
{
    QString command;
    QStringList fields;
    QString caption = {};
};

// The settings of one page, rows in the settings file's order.
struct PageSchema
{
    int pageCode = 0;
    QString optionSection = {}; // current.ini section of the operator's defaults
    QList<SettingRow> rows = {};
    QList<RecordRow> records = {};

    const SettingRow *row(const QString &id) const;
    QStringList ids() const;
    // File order, each row with readBefore moved just in front of the row it names.
    QStringList readOrder() const;
    QStringList secrets() const;
    QHash<QString, QString> defaults() const;
    // The defaults with the operator's options (optionKey -> value) put in;
    // an option the row's limits refuse is no default.
    QHash<QString, QString> defaultsWith(const QHash<QString, QString> &options) const;
    // Empty values of rows that take a default filled as a write does; only
    // ids present in values are touched.
    QHash<QString, QString> filledBeforeWrite(QHash<QString, QString> values,
                                              const QHash<QString, QString> &defaults) const;
    // What is wrong with the schema itself (duplicate ids, a reference to no
    // row, a default the row refuses); empty when nothing.
    QStringList problems() const;
};

namespace SettingText {
// A text as the panel takes it: within the length limits, no control
// characters (they would end or split the command), only the keys allowed.
bool accepted(const QString &text, const SettingLimits &limits);
QString flag(bool on);
bool isOn(const QString &value);
} // namespace SettingText

// The setting names of every schema in use ("GN"), so the line knows an echo
// of any of them; a page's schema puts its names in when first made. Any thread.
void registerSchemaCommands(const PageSchema &schema);
bool isSchemaCommand(QStringView name);

// The row's decoder and encoder, derived from kind and limits where the row has none.
SettingDecode decoderOf(const SettingRow &row);
SettingEncode encoderOf(const SettingRow &row);
