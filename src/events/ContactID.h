#pragma once

#include <QString>

// One Contact ID message of a history record: 16 characters, account (1-4),
// message type (5-6), qualifier (7), event code (8-10), group (11-12),
// zone or user (13-15), check digit (16).
struct TContactID
{
    QString text;

    // Sixteen characters from "+,/0123456789:>ABCDEF"; the check digit may
    // also be "a"-"f".
    bool isWellFormed() const;
    // Sixteen "F": a slot the panel left empty.
    bool isBlank() const;
    // The check digit matches the sum of the first fifteen characters.
    bool checksumOk() const;
    // The digit the sum asks for ("f".."a", "9".."1"); where it asks for ten
    // the published rule writes "0" and we accept that too (see checksumOk).
    static QChar expectedCheckDigit(const QString &first15);

    QString account() const { return text.mid(0, 4); }
    QString messageType() const { return text.mid(4, 2); }
    QString qualifier() const { return text.mid(6, 1); }
    QString eventCode() const { return text.mid(7, 3); }
    QString group() const { return text.mid(10, 2); }
    QString zone() const { return text.mid(12, 3); }
    QChar checkDigit() const { return text.size() >= 16 ? text.at(15) : QChar(); }

    // "Тревога" for "1", "Восстановление" for "3", empty otherwise.
    QString qualifierText() const;
    bool isRestore() const { return qualifier() == u"3"; }
};
