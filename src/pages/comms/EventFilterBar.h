#pragma once

#include "events/EventFilter.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;

// The search over a history or a live log: time range, event class,
// partition, zone or user number, delivery channel and a text in the
// event's description, with the count of matching rows. It only chooses
// what is shown and exported. Its controls carry no names: they are no
// settings, and nothing that walks a page's settings may clear them.
class TEventFilterBar : public QWidget
{
    Q_OBJECT
public:
    enum class Kind { History, Online };
    explicit TEventFilterBar(Kind kind, QWidget *parent = nullptr);

    EventFilter::Filter filter() const;
    // Shows a filter (batch mode's options); says nothing (the page that
    // sets it knows). One class of several is shown.
    void setFilter(const EventFilter::Filter &f);
    void clear();
    void setCount(int shown, int total);

    QCheckBox *fromOn;
    QDateTimeEdit *fromEdit;
    QCheckBox *toOn;
    QDateTimeEdit *toEdit;
    QComboBox *classBox;
    QLineEdit *partitionEdit = nullptr;
    QLineEdit *numberEdit;
    QComboBox *channelBox = nullptr;
    QLineEdit *textEdit;
    QPushButton *resetButton;
    QLabel *countLabel;

Q_SIGNALS:
    void changed();

private:
    bool m_quiet = false;
};
