#pragma once

#include "events/DeliveryFlags.h"
#include "events/EventFilter.h"
#include "events/HistoryPager.h"
#include "events/MsgFileU.h"

#include "ui/PageBase.h"

#include <QList>
#include <QMutex>
#include <QStringList>

#include <array>
#include <atomic>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TEventFilterBar;
class WaitingNotice;
class QTimer;

// "История" (page 15): the panel's event history, 32 records a page, newest
// at the top; paging through the ring, a jump to an index, the history text
// file, two Excel exports and the erase. The panel work runs as worker jobs;
// the cache lives as long as the page.
class HistoryPage : public TPageBase
{
    Q_OBJECT
public:
    static constexpr int Columns = 12;
    static constexpr std::array<int, Columns> DefaultWidths{50, 105, 60,  25, 95, 140,
                                                            40, 40,  210, 40, 40, 40};

    explicit HistoryPage(QWidget *parent = nullptr);

    // The grid reset: headers, empty cells, a fresh event text table.
    void prepareRead() override;
    void clearPage(int, int) override {}
    // The default column widths.
    void defaults() override;
    void attachDevice(TDevVelmar *dev) override;
    void sessionStarting() override;
    void sessionChanged(bool connected) override;
    QList<QObject *> lockedControls() const override;

    // The newest page (the read of this page and of read-all).
    bool readFromPanel(TDevVelmar &dev) override;

    void saveSettings(IniFile &ini) override;
    void loadSettings(const IniFile &ini) override;

    // A column's width as the settings file keeps it.
    int columnWidthSetting(int column) const;
    // The grid as shown, header row first (the page export).
    QList<QStringList> shownGrid() const;
    // Every record read this session that the filter lets through, highest
    // index first (the session export).
    QList<QStringList> sessionTable() const;
    // Both exports write the form the extension names (.xls as always,
    // .csv, .xlsx) and only what the filter lets through.
    bool exportPage(const QString &path, QString *error = nullptr) const;
    bool exportSession(const QString &path, QString *error = nullptr) const;

    // The search: with a filter set, the grid lists the matching records of
    // all read this session instead of the page; clearing it shows the page.
    void setFilter(const EventFilter::Filter &f);
    EventFilter::Filter filter() const { return m_filter; }
    bool filtering() const { return !m_filter.isEmpty(); }
    // Records read this session.
    int sessionCount() const;
    // "записи n–m" of the page (or what the search found).
    QString rangeText() const;

    // The history text file the "Start" job writes ("История.txt" in the
    // current folder unless set), and how its last run ended.
    // Setting the file forgets how the last run ended.
    void setHistoryFile(const QString &path);
    QString historyFile() const;
    struct FileResult
    {
        bool ok = false;
        int records = 0;
        QString error;
    };
    FileResult lastFileResult() const;

    // Dialogs the tests and batch mode answer themselves: the three erase
    // questions (step 0..2, true goes on) and the export file name.
    std::function<bool(int step)> confirmErase;
    std::function<QString()> chooseExportFile;

    QTableWidget *StringGrid1;
    QPushButton *btnBackward;
    QPushButton *Button2;
    QPushButton *btnClear;
    QPushButton *Button1;
    QPushButton *Button3;
    QPushButton *btnStart;
    QPushButton *Button4;
    QLineEdit *Edit1;
    QLabel *rangeLabel;
    TEventFilterBar *filterBar;

Q_SIGNALS:
    // The history text file job ended (main thread).
    void historyFileDone(bool ok);

private:
    void resetGrid();
    void setWidths(const std::array<int, Columns> &widths);
    // Each column at least as wide as its title and what it shows now; the
    // widths of the settings file stay what the installer chose.
    void fitColumns();
    // Colours and the "Событие" text of a data row from the event table.
    void applyRowLook(int qtRow);
    void postJob(quint8 code);
    void pageClicked(quint8 code);
    void jumpClicked();
    void eraseClicked();
    void exportClicked(bool session);
    void refilter();
    void showPageRows();
    void updateRange();

    // Worker side.
    bool showPlan(TDevVelmar &dev, const THistoryPager::Plan &plan);
    void pagingJob(TDevVelmar &dev, quint8 code);
    void historyFileJob(TDevVelmar &dev);
    void eraseJob(TDevVelmar &dev);
    void postPaging(TDevVelmar &dev, bool enabled);
    ChannelTypeNames channelTypes(TDevVelmar &dev);
    void publishCache();

    TDevVelmar *m_dev = nullptr;
    WaitingNotice *m_waiting = nullptr;
    std::array<int, Columns> m_widths = DefaultWidths;
    bool m_fitting = false;
    QTimer *m_fitTimer = nullptr;
    TMsgFile m_messages;
    QString m_messagesNote; // the last fallback message, said once
    bool m_historyInFile = false;
    bool m_rowLookBusy = false;
    // Worker-owned; the main thread sees the cache through m_sessionCache.
    THistoryPager m_pager;
    ChannelTypeNames m_types;
    std::atomic<int> m_jumpTarget{-1};
    mutable QMutex m_mutex;
    QList<QPair<quint16, QString>> m_sessionCache;
    ChannelTypeNames m_sessionTypes;
    QString m_historyFile;
    FileResult m_fileResult;
    // Main thread: the page as read (grid rows 1..32), whatever the grid shows.
    QList<QStringList> m_pageRows;
    EventFilter::Filter m_filter;
    QTimer *m_refilterTimer = nullptr;
    bool m_gridFiltered = false; // the grid shows the search, not the page
    // Worker: the page shown reaches back to where nothing was ever written.
    bool m_atOldest = false;
};
