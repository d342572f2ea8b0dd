#pragma once

#include "audit/SettingsDiff.h"

#include <QDialog>

class QLabel;
class QTableWidget;

// "Сравнение с панелью": the settings whose values in the program and in the
// panel differ, one row each. Not modal: the installer fixes pages with it open.
class TCompareDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TCompareDlg(QWidget *parent = nullptr);
    // leftOut: the pages not compared and why (empty: every page was).
    void setDifferences(const QList<SettingDiff> &diffs, const QString &leftOut = {});

    // Shows the differences in reuse when it is still open, else in a new
    // dialog over parent; returns the dialog shown.
    static TCompareDlg *showFor(QWidget *parent, const QList<SettingDiff> &diffs,
                                QWidget *reuse = nullptr, const QString &leftOut = {});

    QLabel *summary;
    QTableWidget *table;

Q_SIGNALS:
    // A row was double-clicked: show its page.
    void pageRequested(int code);
};
