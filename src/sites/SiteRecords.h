#pragma once

#include "sites/SettingsText.h"

#include <QDateTime>
#include <QList>
#include <QString>

// What the register keeps, as the program passes it around.

struct Site
{
    qint64 id = 0;
    QString name;
    QString address;
    QString contact;
    QString notes;
    QString imei;
    QString objectNumber;
    QString firmware;
    QString board;
    QString port;  // the cable's port, or the modem's
    QString phone; // the panel's number for a modem call
    QString mode;  // "cable", "v32", "v110"
    qint64 revision = 0;
};

// A version to store: the settings file as "Сохранить" writes it.
struct VersionInput
{
    QByteArray settings;
    QString operation; // "чтение", "запись", "восстановление", "импорт"
    QString firmwareVersion;
};

struct VersionInfo
{
    qint64 id = 0;
    qint64 siteId = 0;
    QDateTime time;
    QString osUser;
    QString operation;
    QString programVersion;
    QString firmwareVersion;
    QList<SettingsText::Change> changes;
    bool sealed = false;         // its secrets are kept, sealed
    bool secretsDropped = false; // it had secrets and the register no key to seal them
};

// A history record of the panel; the three fields identify it.
struct SiteEvent
{
    int panelIndex = 0;
    QString time; // as the panel gave it
    QString message;
    bool operator==(const SiteEvent &) const = default;
};

struct OperationInput
{
    QString operation; // "соединение", "чтение", "запись", "проверка", ...
    QString result; // "успешно", or why it failed
    QString details = {};
};

struct OperationRecord
{
    qint64 id = 0;
    qint64 siteId = 0;
    QDateTime time;
    QString osUser;
    QString operation;
    QString result;
    QString details;
};
