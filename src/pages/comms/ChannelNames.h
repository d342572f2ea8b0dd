#pragma once

#include <QObject>
#include <QString>

#include <functional>

// The short names of the eight delivery channels ("GPRS IP1", "SMS на
// inet-сервер", ...) as the channels page shows them, for the event history.
// One per device (TDevVelmar::shared); the channels page answers for it.
// Main thread.
class ChannelNames : public QObject
{
    Q_OBJECT
public:
    explicit ChannelNames(QObject *parent = nullptr);

    // Channel n (1..8); empty when no page answers or the channel is not in use.
    QString shortName(int n) const { return m_source ? m_source(n) : QString(); }
    void setSource(std::function<QString(int n)> source) { m_source = std::move(source); }

private:
    std::function<QString(int)> m_source;
};
