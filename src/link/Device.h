#pragma once

#include <QtGlobal>

// The device-protocol base: the worker loop only knows this much.
class TDevice
{
public:
    virtual ~TDevice() = default;
    virtual void ReadPage() = 0;
    virtual void WritePage() = 0;
    virtual void ReadAll() = 0;
    virtual void WriteAll() = 0;
    virtual void RunCommand(quint8 code) = 0;
};
