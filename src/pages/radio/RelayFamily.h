#pragma once

#include "RelaySteps.h"

#include <QObject>

// The relay overview and the relay pages of one device: the overview's read
// fills them all, and each page's write takes the others' values. Each page
// puts itself here when it is attached, so none has to look another up.
class RelayFamily : public QObject
{
    Q_OBJECT
public:
    explicit RelayFamily(QObject *parent = nullptr) : QObject(parent) {}

    // Main thread, when the pages are attached; the worker only reads it.
    RelaySteps::Pages pages;
};
