/*
 * Drives the client end of a pseudo-terminal in raw, non-blocking mode for the simulator tests.
 * open resets the hang-up flag, and write keeps looping until every byte is sent. readUntil and
 * readFor first clear the collected bytes and the per-read chunks. They then call readSome over
 * and over until the marker arrives, the deadline passes or the peer hangs up.
 */
#include "pty_fixture.h"

#include <QDeadlineTimer>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

PtyClient::~PtyClient()
{
    close();
}

bool PtyClient::open(const QString &path)
{
    close();
    // O_NONBLOCK keeps read and write from stalling, so the only waiting happens in poll inside
    // readSome.
    m_fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0)
        return false;
    termios tio{};
    tcgetattr(m_fd, &tio);
    // Raw mode stops the line discipline from echoing, buffering or translating bytes, so the
    // tests see exactly what the simulator sent.
    cfmakeraw(&tio);
    tcsetattr(m_fd, TCSANOW, &tio);
    m_hungUp = false;
    return true;
}

void PtyClient::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool PtyClient::write(const QByteArray &bytes)
{
    qsizetype sent = 0;
    while (m_fd >= 0 && sent < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.constData() + sent, size_t(bytes.size() - sent));
        if (n > 0)
            sent += n;
        else if (n < 0 && errno != EINTR && errno != EAGAIN)
            return false;
    }
    return sent == bytes.size();
}

bool PtyClient::readSome(int waitMs)
{
    pollfd p{m_fd, POLLIN, 0};
    if (poll(&p, 1, waitMs) <= 0)
        return false;
    char buf[4096];
    const ssize_t n = ::read(m_fd, buf, sizeof buf);
    if (n > 0) {
        m_got.append(buf, n);
        m_reads.append(QByteArray(buf, n));
        return true;
    }
    // A zero read, EIO or POLLHUP marks the peer as gone, so the read loops stop at once instead
    // of spinning until the deadline.
    if (n == 0 || (n < 0 && errno == EIO) || (p.revents & POLLHUP))
        m_hungUp = true;
    return false;
}

QByteArray PtyClient::readUntil(const QByteArray &marker, int timeoutMs)
{
    m_got.clear();
    m_reads.clear();
    QDeadlineTimer deadline(timeoutMs);
    while (m_fd >= 0 && !m_hungUp && !m_got.contains(marker) && !deadline.hasExpired())
        readSome(int(std::max<qint64>(1, deadline.remainingTime())));
    return m_got;
}

QByteArray PtyClient::readFor(int ms)
{
    m_got.clear();
    m_reads.clear();
    QDeadlineTimer deadline(ms);
    while (m_fd >= 0 && !m_hungUp && !deadline.hasExpired())
        readSome(int(std::max<qint64>(1, deadline.remainingTime())));
    return m_got;
}
