#pragma once

#include "ui/PageBase.h"

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;

// "Инженерные номера" (page 22): up to five telephone numbers of service
// engineers and the flag that enables them. Built on the plain form class.
class EngineeringNumbersPage : public TPageBase
{
    Q_OBJECT
public:
    explicit EngineeringNumbersPage(QWidget *parent = nullptr);

    void clearPage(int, int) override;
    void resetMarks() override;
    // ApplyDefaults: the flag unchecked, the numbers empty.
    void defaults() override;
    // Before a read: the numbers are emptied.
    void prepareRead() override;

    bool readFromPanel(TDevVelmar &dev) override;
    bool writeToPanel(TDevVelmar &dev) override;

    QCheckBox *cbEnNumber;
    QLabel *lbEnNumber;
    std::array<QLineEdit *, 5> etN{};
    std::array<QLabel *, 5> lN{};

private:
    // The number edits are usable exactly while the flag is checked.
    void applyFlag(bool on);
};
