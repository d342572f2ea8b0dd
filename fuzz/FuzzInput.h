#pragma once

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

#include <cstddef>
#include <cstdint>

// Bytes as the port or a file hands them over: Windows-1251 text.
inline QString wireText(const uint8_t *data, size_t size)
{
    QStringDecoder decode("windows-1251", QStringConverter::Flag::Stateless);
    return decode(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
}

inline QByteArray rawBytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// A broken invariant is a crash the fuzzer reports with its input.
#define FUZZ_CHECK(cond)                                                                           \
    do {                                                                                           \
        if (!(cond))                                                                               \
            __builtin_trap();                                                                      \
    } while (0)
