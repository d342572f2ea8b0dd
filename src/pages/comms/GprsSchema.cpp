/*
 * Declares the GPRS page's settings as one PageSchema, built once. Each row ties a control id to a
 * panel command, a caption, a status label, a default, input limits and, for the non-text rows,
 * decode and encode lambdas. The decode lambdas turn a panel reply into setting text, and the
 * encode lambdas turn that text back into a command. gprsSchema builds the schema and registers
 * its commands on the first call, then returns the same reference on every later call. The page,
 * its read and write steps and its file handling all take their rows from it.
 */
#include "GprsSchema.h"

#include "ChannelsCodec.h"
#include "GprsCodec.h"

#include "link/FirmwareBuilds.h"
#include "link/PageRegistry.h"

using namespace GprsCodec;

namespace {

// Carries a failed decode through as nullopt rather than as text. For example, 3 gives "3" and
// nullopt stays nullopt.
std::optional<QString> number(std::optional<int> n)
{
    return n ? std::optional(QString::number(*n)) : std::nullopt;
}

// Rows in the settings file's order; the steps follow it but for the online
// flag, which goes first, and readBefore.
PageSchema make()
{
    // Both identification password rows share these limits. minLength and maxLength are both
    // IdentPasswordLength, so the password is asked to be exactly that long, and only Latin
    // letters and digits are accepted.
    const SettingLimits password{.maxLength = IdentPasswordLength,
                                 .minLength = IdentPasswordLength,
                                 .keys = SettingKeys::Latin};
    PageSchema s;
    s.pageCode = PageCode::Gprs;
    // GprsPage::applyProgramOptions reads this section of the program options and matches its keys
    // against each row's optionKey to replace defaults. The server 1 and server 2 rows share the
    // Server, Port and IdentPassword keys, so one option sets both rows.
    s.optionSection = QStringLiteral("GPRSDefaults");
    // The row order is the settings file's order and the SIM form's order. The read steps follow
    // this order except that the online flag goes first and etSIM1SPSWD is read before etSIM1Port
    // (its readBefore). The backup rows name a server 1 row as their fallback.
    s.rows = {
        {.id = "etSIM1Phone",
         .command = "GC",
         .caption = "Номер телефона GPRS",
         .status = "lbetSIM1Phone",
         .defaultValue = "*99#",
         .limits = {.maxLength = 8, .keys = SettingKeys::Dial},
         .emptyTakesDefault = true,
         .optionKey = "Phone"},
        {.id = "etSIM1ADDR",
         .command = "GN",
         .caption = "Точка доступа GPRS",
         .status = "lbetSIM1ADDR",
         .defaultValue = "internet",
         .limits = {.maxLength = 32},
         .emptyTakesDefault = true,
         .optionKey = "APN"},
        {.id = "etSIM1LOGIN",
         .command = "GU",
         .caption = "Имя пользователя GPRS",
         .status = "lbetSIM1LOGIN",
         .limits = {.maxLength = 16},
         .emptyTakesDefault = true,
         .optionKey = "User"},
        {.id = "etSIM1PSWD",
         .command = "GP",
         .caption = "Пароль пользователя GPRS",
         .status = "lbetSIM1PSWD",
         .limits = {.maxLength = 16},
         .secret = true,
         .emptyTakesDefault = true,
         .optionKey = "Password"},
        {.id = "etSIM1IP",
         .command = "GS0",
         .caption = "IP адрес сервера 1",
         .status = "lbetSIM1IP",
         .defaultValue = "0.0.0.0",
         .limits = {.maxLength = 16},
         .emptyTakesDefault = true,
         .optionKey = "Server"},
        {.id = "etSIM1Port",
         .command = "GG0",
         .caption = "Порт сервера 1",
         .status = "lbetSIM1Port",
         .defaultValue = "3058",
         .limits = {.maxLength = 5, .keys = SettingKeys::Digits},
         .emptyTakesDefault = true,
         .optionKey = "Port"},
        {.id = "etSIM1SPSWD",
         .command = "GI0",
         .caption = "Пароль для идентификации через GPRS 1",
         .status = "lbetSIM1SPSWD",
         .defaultValue = "ViraMolk",
         .limits = password,
         .secret = true,
         .emptyTakesDefault = true,
         .optionKey = "IdentPassword",
         .readBefore = "etSIM1Port"},
        {.id = "etServerAddr2",
         .command = "GS1",
         .caption = "IP адрес сервера 2",
         .status = "lbServerAddr2",
         .defaultValue = "0.0.0.0",
         .limits = {.maxLength = 15},
         .emptyTakesDefault = true,
         .fallback = "etSIM1IP",
         .optionKey = "Server"},
        {.id = "etServerPort2",
         .command = "GG1",
         .caption = "Порт сервера 2",
         .status = "lbServerPort2",
         .defaultValue = "3058",
         .limits = {.maxLength = 8, .keys = SettingKeys::Digits},
         .emptyTakesDefault = true,
         .fallback = "etSIM1Port",
         .optionKey = "Port"},
        {.id = "etServerPswd2",
         .command = "GI1",
         .caption = "Пароль для идентификации через GPRS 2",
         .status = "lbServerPswd2",
         .defaultValue = "ViraMolk",
         .limits = password,
         .secret = true,
         .emptyTakesDefault = true,
         .optionKey = "IdentPassword"},
        {.id = "cb11",
         .kind = ValueKind::CheckBox,
         .command = "GA",
         .caption = "Включить GPRS (TCP/IP) через SIM",
         .status = "lbcb11",
         .defaultValue = "false",
         .decode = [](const QString &p) -> std::optional<QString> {
             // The reply is parsed by ChannelsCodec. A reply it cannot parse gives nullopt, and a
             // parsed value becomes the flag's setting text.
             const auto on = ChannelsCodec::gprsOnline(p);
             return on ? std::optional(SettingText::flag(*on)) : std::nullopt;
         },
         .encode = [](const QString &v) -> std::optional<QString> {
             // The setting text is read as on or off and then encoded by the same codec that
             // decodes the reply.
             return ChannelsCodec::gprsOnlineCommand(SettingText::isOn(v));
         }},
        {.id = "cbTime",
         .kind = ValueKind::List,
         .command = "GT",
         .caption = "Пауза между попытками установить GPRS соединения",
         .status = "lbGPRSTimeOut",
         .defaultValue = "0",
         .limits = {.min = 0, .max = PauseItems},
         .decode = [](const QString &p) { return number(pauseIndex(p)); },
         .encode = [](const QString &v) { return pauseCommand(v.toInt()); }},
        {.id = "cbP",
         .kind = ValueKind::CheckBox,
         .command = "P",
         .caption = "Режим сжатия данных по GPRS",
         .status = "lbP",
         .defaultValue = "false",
         .decode = [](const QString &p) -> std::optional<QString> {
             // Unlike the online flag, this decode never returns nullopt: whatever compression
             // makes of the reply becomes flag text.
             return SettingText::flag(compression(p));
         },
         .encode = [](const QString &v) -> std::optional<QString> {
             return compressionCommand(SettingText::isOn(v));
         }},
        {.id = "Edit1",
         .command = "dg",
         .caption = "Время ожидания подключения к серверу",
         .status = "Label1",
         .limits = {.maxLength = 3,
                    .keys = SettingKeys::Digits,
                    .min = MinWaitSeconds,
                    .max = MaxWaitSeconds},
         .gate = {.minBuild = FirstServerWaitBuild, .shownBy = "Edit1"},
         .decode = [](const QString &p) { return number(waitSeconds(p)); },
         .encode = [](const QString &v) -> std::optional<QString> {
             // waitCommand returns a pair, and only its second part, the command, is used here.
             // GprsSteps' writeWait also posts the first part back as the seconds shown.
             return waitCommand(v).second;
         }},
    };
    return s;
}

} // namespace

const PageSchema &gprsSchema()
{
    // A function-local static, so the language initialises it once, even when two threads make the
    // first call together. Later calls return the stored object.
    static const PageSchema schema = [] {
        PageSchema s = make();
        // Registration runs inside the initialiser, so the commands are registered once however
        // often the schema is requested.
        registerSchemaCommands(s);
        return s;
    }();
    return schema;
}
