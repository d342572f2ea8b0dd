/*
 * Only the Qt parent is set; the name source comes later.
 */
#include "ChannelNames.h"

ChannelNames::ChannelNames(QObject *parent)
    : QObject(parent)
{}
