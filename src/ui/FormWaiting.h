#pragma once

#include <QWidget>

// Borderless, slightly transparent notice shown while the panel's history is
// being erased.
class TFormWaiting : public QWidget
{
    Q_OBJECT
public:
    explicit TFormWaiting(QWidget *parent = nullptr);

    // Shows the window centred over its parent (or the screen).
    void showCentred();
};
