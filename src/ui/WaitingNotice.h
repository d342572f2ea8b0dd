#pragma once

#include <QWidget>

// Borderless, slightly transparent notice shown while the panel's history is
// being erased.
class WaitingNotice : public QWidget
{
    Q_OBJECT
public:
    explicit WaitingNotice(QWidget *parent = nullptr);

    // Shows the window centred over its parent (or the screen).
    void showCentred();
};
