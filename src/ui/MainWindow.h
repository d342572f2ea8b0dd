#pragma once

#include "link/StatusPanels.h"
#include "settings/CurrentIni.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPointer>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QScrollArea;
class QSplitter;
class QStackedWidget;
class QToolBar;
class ISettingsPage;
class SessionController;
class AboutDialog;
class TDevVelmar;
class WaitingNotice;
class TModem;
class TOutArray;
class TPageArea;
class TPageBase;
class TPageTree;
class ConnectDialog;
class SplashDialog;

// The main window: page tree and page area, toolbar and menus, exchange log,
// status bar, the UI queue and the device object, the session's worker.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    enum Command {
        CmdConnect,
        CmdDisconnect,
        CmdRead,
        CmdWrite,
        CmdReadAll,
        CmdWriteAll,
        CmdDefaults,
        CmdAllDefaults,
        CmdStop,
        CmdFirmwareFromFile,
        CmdFirmware,
        CmdSaveSettings,
        CmdLoadSettings,
        CmdRelayTemplates,
        CmdCompare,
        CmdVerifyWrite,
        CmdRestoreSnapshot,
        CmdExit,
        CmdAbout,
        CommandCount
    };
    enum class ConnectHow {
        Interactive, // the connection dialog first, the progress dialog until the user closes it
        Unattended   // the dialog's fields as they are; a failed connect closes the progress dialog
    };
    enum StatusPanel {
        PanelPort = StatusPanels::Port,
        PanelPhone = StatusPanels::Phone,
        PanelFirmware = StatusPanels::Firmware,
        PanelChip = StatusPanels::Chip,
        PanelMode = StatusPanels::Mode,
        PanelFree = StatusPanels::Free,
        PanelImei = StatusPanels::Imei
    };
    static constexpr int StatusPanelCount = StatusPanels::Count;

    // The pages come from the application's page factory; the window owns them.
    explicit MainWindow(const QList<TPageBase *> &pages, QWidget *parent = nullptr);
    ~MainWindow() override;

    TOutArray *queue() const { return m_queue; }
    TDevVelmar *device() const { return m_device; }
    ConnectDialog *connectDialog() const { return m_connectDlg; }
    SplashDialog *splash() const { return m_splash; }
    WaitingNotice *waitingWindow() const { return m_waiting; }
    TPageTree *tree() const { return m_tree; }
    QPlainTextEdit *logMemo() const { return m_log; }
    QProgressBar *statusProgress() const { return m_progress; }
    QLabel *statusPanel(int index) const { return m_panels.value(index); }
    QAction *action(Command command) const { return m_actions[command]; }
    QMenu *menu(const QString &title) const;
    QToolBar *toolBar() const { return m_toolBar; }
    CurrentIni &config() { return m_config; }

    TModem *worker() const;
    bool hasSession() const { return worker() != nullptr; }
    TPageBase *page(int code) const { return m_pages.value(code); }
    QList<TPageBase *> pages() const { return m_pageList; }
    TPageBase *currentPage() const { return m_current; }
    QList<ISettingsPage *> settingsPages() const;

    // The first activation opens the connection dialog (on by default).
    void setAutoConnect(bool on) { m_autoConnect = on; }
    // Nobody watches the window (batch mode): nothing may wait for a person,
    // errors go to the queue's message sink.
    void setUnattended(bool on) { m_unattended = on; }
    bool isUnattended() const { return m_unattended; }

    // Commands; the menus, the toolbar and batch mode share these.
    bool connectCommand(ConnectHow how = ConnectHow::Interactive);
    // What the progress dialog showed when the last connect failed.
    QString lastConnectMessage() const;
    void disconnectCommand();
    void readPageCommand();
    void writePageCommand();
    void readAllCommand();
    void writeAllCommand();
    void defaultsPageCommand();
    void allDefaultsCommand();
    void stopCommand();
    void firmwareUpdateCommand();
    bool saveSettingsTo(const QString &path, QString *error = nullptr);
    bool loadSettingsFrom(const QString &path, QString *error = nullptr, bool *blank = nullptr);
    bool saveLogTo(const QString &path, QString *error = nullptr) const;

    // Shows the page of code in the page area and makes it current.
    void showPage(int code);
    // After a connect, on the main thread while the worker waits.
    void adaptToPanel();
    // Ctrl+Alt+R and Ctrl+Alt+D.
    void toggleRelayNodes();
    void toggleRadioFilter();
    // Status bar click: the IMEI digits to the clipboard.
    void copyImei();
    // The firmware update turns every command off while it runs.
    void setAllCommandsEnabled(bool enabled);
    // Sets every command's enabled state from the session's state (main thread).
    void applyCommandState();
    // Appends a stamped line to the exchange log (main thread, no worker posting).
    void logLine(const QString &text);
    // Shows an error: the queue's message sink when set, else a message box
    // (standard error when unattended).
    void reportError(const QString &text);

    // Later parts plug in here: the firmware update and its offer, the relay
    // templates, the search dialog's stop.
    std::function<void()> onFirmwareUpdate;
    std::function<void()> onFirmwareFromFile;
    std::function<void()> onFirmwareOffer;
    std::function<void()> onRelayTemplates;
    std::function<void()> onCompare;
    std::function<void()> onRestoreSnapshot;
    std::function<void()> onStop;
    // Asked before a session ends, the window closes, a file replaces the
    // pages or a read overwrites them while edits are not written; false
    // keeps things as they are. pages: those at stake, empty for all.
    enum class Leave { Disconnect, Close, LoadFile, Read };
    std::function<bool(Leave, const QList<int> &pages)> confirmUnwritten;
    // The shown page is the current page (not a notice in its place).
    bool isPageOnScreen() const;
    // A short line in the status area.
    void showResult(const QString &text);

    // Firmware update bookkeeping, set after each connect.
    int updateStage = 1;
    int updateBlocks = 0;
    int updateErrors = 0;
    bool updateRemote = false;

Q_SIGNALS:
    // A session was established (true) or ended (false).
    void sessionChanged(bool connected);
    // An unattended connect: the progress dialog's text changed.
    void connectProgress(const QString &text);
    void pageShown(int code);
    // The pages took their values from a settings file.
    void settingsLoaded(const QString &path);
    // The window is going: helpers that changed it put things back now,
    // while it is still whole (their own destructors run too late for that).
    void closing();

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class SessionController;

    void buildActions();
    void buildMenus();
    void buildToolBar();
    void buildCentral();
    void buildStatusBar();
    void wireSession();
    void onPageSelected(int code);
    void postLock(bool locked);
    void clearPanelStatus();
    void placeProgress();
    void fitStatusPanels();
    void shutdown();
    void saveLogDialog();
    void saveSettingsDialog();
    void loadSettingsDialog();
    void about();

    TOutArray *m_queue = nullptr;
    TDevVelmar *m_device = nullptr;
    CurrentIni m_config;
    ConnectDialog *m_connectDlg = nullptr;
    SplashDialog *m_splash = nullptr;
    WaitingNotice *m_waiting = nullptr;
    AboutDialog *m_about = nullptr;
    TPageTree *m_tree = nullptr;
    QStackedWidget *m_stack = nullptr;
    QLabel *m_notice = nullptr; // in place of a page a tree item cannot show
    TPageArea *m_pageArea = nullptr;
    QSplitter *m_vertical = nullptr;
    QSplitter *m_horizontal = nullptr;
    QPlainTextEdit *m_log = nullptr;
    QProgressBar *m_progress = nullptr;
    QToolBar *m_toolBar = nullptr;
    QList<QLabel *> m_panels;
    QList<QMenu *> m_menus;
    QAction *m_actions[CommandCount] = {};
    QHash<int, TPageBase *> m_pages;
    QList<TPageBase *> m_pageList;
    QList<QObject *> m_lockedControls;
    TPageBase *m_current = nullptr;
    SessionController *m_session = nullptr;
    bool m_locked = false; // an exchange or the firmware update holds the commands
    bool m_autoConnect = true;
    bool m_unattended = false;
    bool m_activatedOnce = false;
    bool m_shutDown = false;
};
