#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The configurator's side of the line, kept raw so the tests see every byte.
class PtyClient
{
public:
    PtyClient() = default;
    ~PtyClient();
    PtyClient(const PtyClient &) = delete;
    PtyClient &operator=(const PtyClient &) = delete;

    bool open(const QString &path);
    void close();
    bool isOpen() const { return m_fd >= 0; }
    bool write(const QByteArray &bytes);
    // Reads until marker appears in what arrived (since the last take) or the
    // time is up; returns everything read.
    QByteArray readUntil(const QByteArray &marker, int timeoutMs);
    // Reads whatever arrives within ms.
    QByteArray readFor(int ms);
    // The sizes of the separate reads seen by the last readUntil/readFor
    // (reads are split when the bytes arrive apart in time).
    QList<QByteArray> reads() const { return m_reads; }
    // True once the simulator closed its end (EIO or hang-up on read).
    bool hungUp() const { return m_hungUp; }

private:
    bool readSome(int waitMs);

    int m_fd = -1;
    QByteArray m_got;
    QList<QByteArray> m_reads;
    bool m_hungUp = false;
};
