#pragma once

#include <QWidget>

// The circuit of the loops page's input: two switches with their resistors
// and the end resistor, or two bare contacts.
class LoopCircuit : public QWidget
{
public:
    LoopCircuit(bool resistive, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool m_resistive;
};
