#pragma once

#include "RangeCodec.h"

#include "ui/PageBase.h"

#include <array>

class QLabel;
class QLineEdit;

// "Диапазоны" (page 76): the first numbers under which the panel reports
// loops, sensors, key fobs, keypads, relays, user codes and remote arming.
// Not kept in settings files.
class RangesPage : public TPageBase
{
    Q_OBJECT
public:
    explicit RangesPage(QWidget *parent = nullptr);

    void clearPage(int, int) override;
    void resetMarks() override;

    bool readFromPanel(TDevVelmar &dev) override;
    bool writeToPanel(TDevVelmar &dev) override;

    std::array<QLabel *, RangeCodec::Count> lbRow{};
    std::array<QLineEdit *, RangeCodec::Count> start{};
    std::array<QLineEdit *, RangeCodec::Count> end{}; // none for remote arming
};
