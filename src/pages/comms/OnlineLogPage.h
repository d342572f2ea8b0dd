#pragma once

#include "events/EventFilter.h"
#include "events/RadioMessage.h"

#include "ui/PageBase.h"

#include <QList>
#include <QStringList>

#include <functional>

class QGroupBox;
class QPushButton;
class QTableWidget;
class QTimer;
class TEventFilterBar;

// "Журнал событий онлайн" (page 29): the radio receptions the panel reports,
// one row each, while the configurator listens; clearing and the workbook
// export. Nothing to read, write or save.
class OnlineLogPage : public TPageBase
{
    Q_OBJECT
public:
    static constexpr int Columns = 7;

    explicit OnlineLogPage(QWidget *parent = nullptr);

    void attachDevice(TDevVelmar *dev) override;
    void sessionStarting() override;
    void sessionChanged(bool connected) override;
    QList<QObject *> lockedControls() const override;

    // The listening switch: idle turns of the worker wait on the line for
    // receptions while it is on.
    void setListening(bool on);
    bool listening() const;
    // Headers again, one empty row, numbers from 1.
    void clearLog();
    // The grid, header row first.
    QList<QStringList> table() const;
    // The rows the filter lets through, header row first (what the exports write).
    QList<QStringList> shownTable() const;
    // The search over the log: rows that do not match are hidden, never removed.
    void setFilter(const EventFilter::Filter &f);
    EventFilter::Filter filter() const { return m_filter; }
    // Rows shown and rows logged.
    int shownCount() const { return m_shown; }
    int rowTotal() const { return m_total; }
    // Writes what is shown in the form the extension names: .xls with the
    // export thread as always, .csv or .xlsx at once. done(ok, error) comes
    // on the main thread.
    void exportTo(const QString &path, const std::function<void(bool, const QString &)> &done = {});
    bool exporting() const { return m_exports > 0; }

    // The export file name (tests and batch mode answer it themselves).
    std::function<QString()> chooseExportFile;

    QGroupBox *GroupBox1;
    QTableWidget *StringGrid1;
    QPushButton *btnCon;
    QPushButton *btnClear;
    QPushButton *Button1;
    TEventFilterBar *filterBar = nullptr;

private:
    void showListening(bool on);
    void fitColumns();
    // Colours and the filter for the rows from the first changed one on.
    void applyRows();

    TDevVelmar *m_dev = nullptr;
    // Used only on the worker (receptions are decoded there); reset between sessions.
    TRadioDecoder m_decoder;
    int m_exports = 0;
    EventFilter::Filter m_filter;
    QTimer *m_applyTimer = nullptr;
    int m_dirtyFrom = -1;
    bool m_applying = false;
    int m_shown = 0;
    int m_total = 0;
};
