/*
 * Builds and runs the main window: actions, menus, tool bar, the page tree beside the page area,
 * the log and the status panels, and the connection session. The constructor registers each page
 * with the area, the device and the locked-control list, then loads the configuration and places
 * the window. A session is one TModem worker, started by connectCommand, which waits on the splash
 * dialog. The worker reaches the window only through the queue and the callbacks set in
 * wireSession, and every session end goes through joinWorker. The flags m_connecting, m_ending,
 * m_joining and m_shutDown keep these paths from re-entering one another.
 */
#include "MainForm.h"
#include "link/SystemErrors.h"

#include "AboutDlg.h"
#include "ConnectDlg.h"
#include "FormWaiting.h"
#include "OperationResult.h"
#include "PageArea.h"
#include "PageBase.h"
#include "PageTree.h"
#include "SplashDlg.h"
#include "WindowFit.h"

#include "link/DevVelmar.h"
#include "link/Modem.h"
#include "link/OutArray.h"
#include "link/PageRegistry.h"
#include "link/WorkerJoin.h"
#include "settings/ConfigPaths.h"
#include "settings/SettingsFile.h"
#include "settings/WindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStringEncoder>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>

namespace {
// One width in pixels per status panel, in panel order.
constexpr int kPanelWidths[TForm1::StatusPanelCount] = {120, 100, 140, 90, 140, 200, 200};
// Idle captions of the panels; setSessionCommands puts these back when a session ends.
const char *const kPanelTexts[TForm1::StatusPanelCount] = {
    "Com-порт:", "Телефон:", "Версия прошивки:", "", "Режим работы:", "", "IMEI:"};
// An unattended connect gives up after this long (a modem call included).
constexpr int kUnattendedConnectMs = 180000;
// readPageCommand finds the status map's auto-refresh check box by this caption, so it must match
// the box's text exactly.
const QString kAutoRefresh = QStringLiteral("Обновлять автоматически");

// A page missing from the registry counts as readable and writable; only a registered entry can
// forbid it.
bool readWriteAllowedOn(int code)
{
    const PageEntry *entry = PageRegistry::find(code);
    return !entry || entry->readWrite;
}
} // namespace

// Order matters: the actions exist before the menus and tool bar use them, the log exists before a
// configuration error is logged, the queue and device exist before pages attach, and every page is
// registered before the settings are loaded into them.
TForm1::TForm1(const QList<TPageBase *> &pages, QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    // The application version, or the build-time one when none was set, goes into the window title
    // and the about box.
    QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        version = QStringLiteral(VELMAR_VERSION);
    setWindowTitle(QStringLiteral("Настройка \"Вельмар\" v %1").arg(version));
    setMinimumSize(800, 560);
    QSize size(1100, 750);
    // The default size shrinks to the primary screen's free area: 1100x750 becomes 1024x700 on a
    // 1024x700 work area.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size());
    resize(size);

    QString configError;
    // An open error is kept and logged only once buildCentral has made the log; the constructor
    // goes on either way.
    m_config.open({}, &configError);

    // adaptToPanel later replaces both with the connected panel's firmware build and line.
    TDevVelmar::programBuild = 999;
    TDevVelmar::programLine = 999;

    buildActions();
    buildMenus();
    buildToolBar();
    buildCentral();
    buildStatusBar();
    m_actions[CmdFirmwareFromFile]->setVisible(true);
    if (!configError.isEmpty())
        logLine(configError);

    m_queue = new TOutArray(this);
    m_device = new TDevVelmar(m_queue, this);
    m_splash = new TdlgSplash(this);

    // Each page is indexed by its code, added to the area, registered with and attached to the
    // device, and adds its locked controls to the list that postLock toggles.
    for (TPageBase *p : pages) {
        m_pageList.append(p);
        m_pages.insert(p->pageCode(), p);
        m_pageArea->addPage(p);
        m_device->registerPage(p);
        p->attachDevice(m_device);
        m_lockedControls += p->lockedControls();
        // Queued, so a page asking for a reconnect from inside its own handler returns before
        // connectCommand opens its modal dialogs.
        connect(
            p, &TPageBase::reconnectRequested, this, [this] { connectCommand(); },
            Qt::QueuedConnection);
    }
    m_waiting = new TFormWaiting(this);
    m_connectDlg = new TdlgConnect(this);
    // The bearer from the configuration goes to both the dialog and the device; the dialog's
    // modemBearerChanged signal keeps the device in step afterwards.
    m_connectDlg->setModemBearer(m_config.proto());
    // The factory key an empty or non-numeric key field stands for; a setting
    // so a site with another factory key needs no new program.
    QString factoryKey = m_config.ini()
                             .value(QStringLiteral("Connect"), QStringLiteral("DefaultMasterKey"))
                             .trimmed();
    // A blank setting falls back to the device's built-in key. The same key goes to both the
    // dialog and the device, so they agree on what an empty field means.
    if (factoryKey.isEmpty())
        factoryKey = QString::fromLatin1(TDevVelmar::DefaultMasterKey);
    m_connectDlg->setDefaultMasterKey(factoryKey);
    m_device->setMasterKeyFallback(factoryKey);
    m_device->modemBearer = m_config.proto();
    connect(m_connectDlg, &TdlgConnect::modemBearerChanged, this,
            [this](int bearer) { m_device->modemBearer = bearer; });
    m_about = new TAboutBox(version, this);

    wireSession();
    // Parented to the window, and found later through TOperationResult::of in showResult.
    new TOperationResult(this);

    for (TPageBase *p : m_pageList)
        p->applyProgramOptions(&m_config.ini());

    m_tree->buildShipped();
    m_tree->expandAll();
    // The tree as wide as its captions: a small screen keeps the width for the page.
    m_horizontal->setSizes({qMax(m_tree->minimumWidth(), m_tree->captionsWidth() + 2), 840});
    // If selecting General did not show a page, the first page is shown, so a current page exists
    // before the settings are loaded.
    m_tree->selectPage(PageCode::General);
    if (!m_current && !m_pageList.isEmpty())
        showPage(m_pageList.first()->pageCode());

    // Settings go into the dialog and the pages only after every page exists and one is shown.
    m_config.loadPages(m_connectDlg, settingsPages());
    // Natural size: the widest page beside the tree without sideways scrolling.
    const int natural = m_tree->minimumWidth() + m_pageArea->widthForWidestPage() + 120;
    WindowFit::place(this, windowsIniPath(), QSize(qMax(natural, 1100), 800));

    // Starts disconnected: session commands are off and Connect is on before the queue timer
    // begins.
    setSessionCommands(false);
    updateConnectButtons();
    m_queue->startTimer();
}

TForm1::~TForm1()
{
    // shutdown guards itself with m_shutDown, so this does nothing when closeEvent has already run
    // it.
    shutdown();
}

QList<ISettingsPage *> TForm1::settingsPages() const
{
    // Only pages with a settings section take part in saving, loading and writing back settings.
    QList<ISettingsPage *> list;
    for (TPageBase *p : m_pageList)
        if (!p->settingsSection().isEmpty())
            list.append(p);
    return list;
}

QMenu *TForm1::menu(const QString &title) const
{
    // Titles are compared without their '&' mnemonic marks.
    for (QMenu *m : m_menus)
        if (m->title().remove(QLatin1Char('&')) == title)
            return m;
    return nullptr;
}

void TForm1::buildActions()
{
    struct Def
    {
        Command command;
        const char *name;
        const char *text;
        const char *iconText;
        QStyle::StandardPixmap icon;
        QKeySequence shortcut;
    };
    // One row per command. The text doubles as the tool tip, an empty icon text keeps the default
    // one, and an empty key sequence means no shortcut.
    const Def defs[] = {
        // Ctrl+C copies everywhere else.
        {CmdConnect, "mnuConnect", "Подключиться", "Подключиться", QStyle::SP_DialogYesButton,
         QKeySequence(Qt::CTRL | Qt::Key_K)},
        {CmdDisconnect, "mnuDisconnect", "Отключиться", "Отключиться", QStyle::SP_DialogNoButton,
         QKeySequence(Qt::CTRL | Qt::Key_D)},
        {CmdRead, "mnuRead", "Прочитать настройки с данной страницы", "Прочитать",
         QStyle::SP_ArrowDown, QKeySequence(Qt::CTRL | Qt::Key_R)},
        {CmdWrite, "mnuWrite", "Записать настройки с данной страницы", "Записать",
         QStyle::SP_ArrowUp, QKeySequence(Qt::CTRL | Qt::Key_W)},
        {CmdReadAll, "mnuReadAll", "Прочитать все настройки", "Прочитать всё",
         QStyle::SP_FileDialogContentsView, QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_R)},
        {CmdWriteAll, "mnuWriteAll", "Записать все настройки", "Записать всё",
         QStyle::SP_DialogSaveButton, QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_W)},
        {CmdDefaults,
         "mnuDefaults",
         "Настройки по умолчанию на данной странице",
         "По умолчанию",
         QStyle::SP_DialogResetButton,
         {}},
        {CmdAllDefaults,
         "mnuAllDefaults",
         "Все настройки по умолчанию",
         "Все по умолчанию",
         QStyle::SP_BrowserReload,
         {}},
        {CmdStop,
         "tbtnStop",
         "Остановить чтение/запись настроек",
         "Стоп",
         QStyle::SP_BrowserStop,
         {}},
        {CmdFirmwareFromFile,
         "mnuUpdateFromFile",
         "Обновление версии прошивки из файла",
         "",
         QStyle::SP_DriveFDIcon,
         {}},
        {CmdFirmware, "mnuUpdate", "Обновление прошивки", "", QStyle::SP_DriveHDIcon, {}},
        {CmdSaveSettings, "mnuSave", "Сохранить", "", QStyle::SP_DialogSaveButton,
         QKeySequence(Qt::CTRL | Qt::Key_S)},
        {CmdLoadSettings, "mnuLoad", "Загрузить", "", QStyle::SP_DialogOpenButton,
         QKeySequence(Qt::CTRL | Qt::Key_L)},
        {CmdRelayTemplates,
         "mnuRelayTemplates",
         "Шаблоны настройки радиореле",
         "",
         QStyle::SP_FileDialogDetailedView,
         {}},
        {CmdCompare, "mnuCompare", "Сравнить с панелью", "", QStyle::SP_FileDialogInfoView, {}},
        {CmdVerifyWrite,
         "mnuVerifyWrite",
         "Проверять запись чтением",
         "",
         QStyle::SP_DialogApplyButton,
         {}},
        {CmdRestoreSnapshot,
         "mnuRestoreSnapshot",
         "Восстановить снимок…",
         "",
         QStyle::SP_ArrowBack,
         {}},
        {CmdExit, "mnuExit", "Выход", "", QStyle::SP_DialogCloseButton, QKeySequence(Qt::Key_F2)},
        {CmdAbout, "mnuAbout", "О программе", "", QStyle::SP_MessageBoxInformation,
         QKeySequence(Qt::Key_F1)},
    };
    for (const Def &d : defs) {
        auto *a = new QAction(style()->standardIcon(d.icon), QString::fromUtf8(d.text), this);
        a->setObjectName(QString::fromLatin1(d.name));
        if (*d.iconText)
            a->setIconText(QString::fromUtf8(d.iconText));
        a->setToolTip(QString::fromUtf8(d.text));
        if (!d.shortcut.isEmpty())
            a->setShortcut(d.shortcut);
        // The action is stored in m_actions under its Command, which is how the rest of the window
        // reaches it.
        m_actions[d.command] = a;
    }

    connect(m_actions[CmdConnect], &QAction::triggered, this, [this] { connectCommand(); });
    // The unwritten-changes question is asked only while a worker runs that has not been told to
    // stop, never unattended, and only when confirmUnwritten is set. A refusal keeps the session.
    connect(m_actions[CmdDisconnect], &QAction::triggered, this, [this] {
        // A session that ended by itself has nothing left to ask about.
        if (m_worker && !m_worker->stopRequested() && !m_unattended && confirmUnwritten &&
            !confirmUnwritten(Leave::Disconnect))
            return;
        disconnectCommand();
    });
    connect(m_actions[CmdRead], &QAction::triggered, this, &TForm1::readPageCommand);
    connect(m_actions[CmdWrite], &QAction::triggered, this, &TForm1::writePageCommand);
    connect(m_actions[CmdReadAll], &QAction::triggered, this, &TForm1::readAllCommand);
    connect(m_actions[CmdWriteAll], &QAction::triggered, this, &TForm1::writeAllCommand);
    connect(m_actions[CmdDefaults], &QAction::triggered, this, &TForm1::defaultsPageCommand);
    connect(m_actions[CmdAllDefaults], &QAction::triggered, this, &TForm1::allDefaultsCommand);
    connect(m_actions[CmdStop], &QAction::triggered, this, &TForm1::stopCommand);
    // The firmware-file, relay-template, compare and snapshot commands do nothing until their
    // callbacks are assigned.
    connect(m_actions[CmdFirmwareFromFile], &QAction::triggered, this, [this] {
        if (onFirmwareFromFile)
            onFirmwareFromFile();
    });
    connect(m_actions[CmdFirmware], &QAction::triggered, this, &TForm1::firmwareUpdateCommand);
    connect(m_actions[CmdSaveSettings], &QAction::triggered, this, &TForm1::saveSettingsDialog);
    connect(m_actions[CmdLoadSettings], &QAction::triggered, this, &TForm1::loadSettingsDialog);
    connect(m_actions[CmdRelayTemplates], &QAction::triggered, this, [this] {
        if (onRelayTemplates)
            onRelayTemplates();
    });
    connect(m_actions[CmdCompare], &QAction::triggered, this, [this] {
        if (onCompare)
            onCompare();
    });
    connect(m_actions[CmdRestoreSnapshot], &QAction::triggered, this, [this] {
        if (onRestoreSnapshot)
            onRestoreSnapshot();
    });
    // Read back after every write unless the installer turns it off.
    m_actions[CmdVerifyWrite]->setIcon(QIcon());
    // Checked from the start, with the icon cleared so only the check mark shows.
    m_actions[CmdVerifyWrite]->setCheckable(true);
    m_actions[CmdVerifyWrite]->setChecked(true);
    connect(m_actions[CmdExit], &QAction::triggered, this, &QWidget::close);
    connect(m_actions[CmdAbout], &QAction::triggered, this, &TForm1::about);

    // The window sees these before its controls do.
    auto *relays = new QShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R), this);
    // Ctrl+Alt+R shows or hides the tree's relay nodes, and Ctrl+Alt+D flips the device's radio
    // filter.
    connect(relays, &QShortcut::activated, this, &TForm1::toggleRelayNodes);
    auto *filter = new QShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_D), this);
    connect(filter, &QShortcut::activated, this, &TForm1::toggleRadioFilter);
}

void TForm1::buildMenus()
{
    // In a command list, CommandCount means a separator, not an action.
    const auto add = [this](const char *name, const char *title, QList<Command> commands) {
        QMenu *m = menuBar()->addMenu(QString::fromUtf8(title));
        m->setObjectName(QString::fromLatin1(name));
        for (Command c : commands) {
            if (c == CommandCount)
                m->addSeparator();
            else
                m->addAction(m_actions[c]);
        }
        m_menus.append(m);
    };
    add("mnuFile", "Файл", {CmdExit});
    add("mnuConnection", "Соединение", {CmdConnect, CmdDisconnect});
    add("mnuPanel", "Панель",
        {CmdRead, CmdWrite, CmdReadAll, CmdWriteAll, CommandCount, CmdDefaults, CmdAllDefaults,
         CommandCount, CmdCompare, CommandCount, CmdFirmware, CmdFirmwareFromFile});
    add("mnuSettings", "Настройки",
        {CmdSaveSettings, CmdLoadSettings, CommandCount, CmdVerifyWrite, CmdRestoreSnapshot,
         CommandCount, CmdRelayTemplates});
    add("mnuHelp", "Помощь", {CmdAbout});
}

void TForm1::buildToolBar()
{
    m_toolBar = addToolBar(QStringLiteral("Команды"));
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolBar->setIconSize(QSize(24, 24));
    m_toolBar->addAction(m_actions[CmdConnect]);
    m_toolBar->addAction(m_actions[CmdDisconnect]);
    m_toolBar->addSeparator();
    m_toolBar->addAction(m_actions[CmdRead]);
    m_toolBar->addAction(m_actions[CmdWrite]);
    m_toolBar->addAction(m_actions[CmdReadAll]);
    m_toolBar->addAction(m_actions[CmdWriteAll]);
    m_toolBar->addSeparator();
    m_toolBar->addAction(m_actions[CmdDefaults]);
    m_toolBar->addAction(m_actions[CmdAllDefaults]);
    m_toolBar->addSeparator();
    m_toolBar->addAction(m_actions[CmdStop]);
    // Tool buttons take their action's name minus its first three characters: "mnuRead" becomes
    // "tbtnRead", and "tbtnStop" stays "tbtnStop".
    for (QAction *a : m_toolBar->actions())
        if (QWidget *w = m_toolBar->widgetForAction(a))
            w->setObjectName(QStringLiteral("tbtn") + a->objectName().mid(3));
}

void TForm1::buildCentral()
{
    m_tree = new TPageTree;
    m_tree->setMinimumWidth(180);
    // The tree reports page codes; onPageSelected decides whether the page or the notice is shown.
    connect(m_tree, &TPageTree::pageSelected, this, &TForm1::onPageSelected);

    m_pageArea = new TPageArea;
    m_stack = m_pageArea->stack();
    m_notice = new QLabel;
    m_notice->setObjectName(QStringLiteral("lbNoPage"));
    m_notice->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_notice->setWordWrap(true);
    m_notice->setMargin(16);
    // The notice is a page of the area in its own right, which lets isPageOnScreen tell it from a
    // real page.
    m_pageArea->addPage(m_notice);

    m_horizontal = new QSplitter(Qt::Horizontal);
    m_horizontal->setObjectName(QStringLiteral("Splitter2"));
    m_horizontal->addWidget(m_tree);
    m_horizontal->addWidget(m_pageArea);
    m_horizontal->setStretchFactor(0, 0);
    m_horizontal->setStretchFactor(1, 1);
    m_horizontal->setSizes({260, 840});

    m_log = new QPlainTextEdit;
    m_log->setObjectName(QStringLiteral("Memo1"));
    m_log->setReadOnly(true);
    m_log->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Capped at 200000 lines; the oldest lines drop off the top.
    m_log->setMaximumBlockCount(200000);
    m_log->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The log takes the tool-tip colours of the palette.
    QPalette info = m_log->palette();
    info.setColor(QPalette::Base, info.color(QPalette::ToolTipBase));
    info.setColor(QPalette::Text, info.color(QPalette::ToolTipText));
    m_log->setPalette(info);

    auto *clear = new QPushButton(QStringLiteral("Очистить"));
    clear->setObjectName(QStringLiteral("btnClearLog"));
    auto *save = new QPushButton(QStringLiteral("Сохранить"));
    save->setObjectName(QStringLiteral("btnSaveLog"));
    connect(clear, &QPushButton::clicked, m_log, &QPlainTextEdit::clear);
    connect(save, &QPushButton::clicked, this, &TForm1::saveLogDialog);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(clear);
    buttons->addWidget(save);
    buttons->addStretch(1);

    auto *logPanel = new QWidget;
    logPanel->setObjectName(QStringLiteral("pnlLog"));
    logPanel->setProperty("savePlacement", true);
    auto *logLayout = new QHBoxLayout(logPanel);
    logLayout->setContentsMargins(0, 0, 0, 0);
    logLayout->addWidget(m_log, 1);
    logLayout->addLayout(buttons);

    m_vertical = new QSplitter(Qt::Vertical);
    m_vertical->setObjectName(QStringLiteral("Splitter1"));
    m_vertical->addWidget(m_horizontal);
    m_vertical->addWidget(logPanel);
    m_vertical->setStretchFactor(0, 1);
    m_vertical->setStretchFactor(1, 0);
    // About eight lines of log: the pages get the height on a laptop screen.
    m_vertical->setSizes({560, 120});
    // Neither part can be dragged down to nothing.
    m_vertical->setChildrenCollapsible(false);

    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->addWidget(m_vertical);
    setCentralWidget(central);
}

void TForm1::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(true);
    // Every panel label, and the bar itself, is filtered, so a click anywhere on the bar copies
    // the IMEI digits.
    for (int i = 0; i < StatusPanelCount; ++i) {
        auto *panel = new QLabel(QString::fromUtf8(kPanelTexts[i]));
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setFixedWidth(kPanelWidths[i]);
        panel->setTextInteractionFlags(Qt::NoTextInteraction);
        panel->installEventFilter(this);
        bar->addWidget(panel);
        m_panels.append(panel);
    }
    bar->installEventFilter(this);
    // The progress bar is a child of the status bar, not one of its widgets, so placeProgress
    // positions it by hand.
    m_progress = new QProgressBar(bar);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setTextVisible(false);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setVisible(true);
    placeProgress();
}

void TForm1::placeProgress()
{
    // Does nothing until the progress bar and all the panels exist.
    if (!m_progress || m_panels.size() < StatusPanelCount)
        return;
    // Over the sixth panel, as wide as the fifth minus 4 pixels.
    const QRect sixth = m_panels[PanelFree]->geometry();
    const int height = statusBar()->height();
    // Starts at the sixth panel's x and at y 1, one pixel shorter than the bar but at least 1
    // high.
    m_progress->setGeometry(sixth.x(), 1, m_panels[PanelMode]->width() - 4, qMax(1, height - 1));
    m_progress->raise();
}

void TForm1::wireSession()
{
    // Hands the queue and the device their outlets into the window; the worker reaches the log,
    // status panels, splash and tree only through these.
    TOutSinks &sinks = m_queue->sinks();
    sinks.logMemo = m_log;
    sinks.status = [this](int panel, const QString &text) {
        // A panel number outside the list gives a null label and is ignored.
        if (QLabel *l = m_panels.value(panel))
            l->setText(text);
    };
    connect(m_queue, &TOutArray::formShowRequested, this, [this](QWidget *form) {
        // Only a form that is one of the pages is shown; any other widget is ignored.
        for (TPageBase *p : m_pageList)
            if (p == form)
                showPage(p->pageCode());
    });

    TSessionUi &ui = m_device->ui();
    ui.splashStatus = m_splash->statusPanel();
    ui.splashOk = m_splash->okButton();
    ui.disconnectButton = m_toolBar->widgetForAction(m_actions[CmdDisconnect]);
    ui.tree = m_tree;
    // Read at each call, so the key in the dialog at that moment counts.
    ui.masterKeyText = [this] { return m_connectDlg->masterKey(); };
    ui.adaptToPanel = [this] { adaptToPanel(); };
    ui.afterConnect = [this](bool remote) {
        // Every new connection restarts the firmware update state at stage 1 with no blocks and no
        // errors.
        updateStage = 1;
        updateBlocks = 0;
        updateErrors = 0;
        updateRemote = remote;
        // An offer nobody can answer would hold the session: not in batch mode.
        // Asked later, not inside this call: the worker waits for it to return.
        if (remote && onFirmwareOffer && !m_unattended)
            QTimer::singleShot(0, this, [this] {
                if (m_worker && onFirmwareOffer)
                    onFirmwareOffer();
            });
    };
    ui.treeHasPage = [this](int code) { return m_tree->hasPage(code); };
    // The worker locks and unlocks the window through postLock, which only posts to the queue.
    ui.postLock = [this](bool locked) { postLock(locked); };
}

// Worker thread: only posts. Pointers and the locked list are fixed after start.
void TForm1::postLock(bool locked)
{
    const bool on = !locked;
    const auto flag = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
    TPanelPage *current = m_device->currentPage();
    const bool rw = on && (!current || readWriteAllowedOn(current->pageCode()));
    const bool line10 = m_device->id.FirmwareLine == 10;

    m_queue->PostEnabled(m_tree, on && line10);
    m_queue->PostMenu(m_actions[CmdDisconnect], flag(on));
    m_queue->PostMenu(m_actions[CmdRead], flag(rw));
    m_queue->PostMenu(m_actions[CmdWrite], flag(rw));
    m_queue->PostMenu(m_actions[CmdReadAll], flag(on && line10));
    m_queue->PostMenu(m_actions[CmdWriteAll], flag(on && line10));
    m_queue->PostMenu(m_actions[CmdCompare], flag(on && line10));
    m_queue->PostMenu(m_actions[CmdDefaults], flag(on));
    m_queue->PostMenu(m_actions[CmdAllDefaults], flag(on));
    for (QMenu *m : m_menus)
        m_queue->PostMenu(m->menuAction(), flag(on));
    m_queue->PostMenu(m_actions[CmdFirmwareFromFile], flag(on));
    // Actions are toggled through PostMenu, and any other control through PostEnabled.
    for (QObject *c : m_lockedControls) {
        if (qobject_cast<QAction *>(c))
            m_queue->PostMenu(c, flag(on));
        else
            m_queue->PostEnabled(c, on);
    }
}

void TForm1::setAllCommandsEnabled(bool enabled)
{
    // Runs on the GUI thread and acts at once. Unlike postLock, it does not check the firmware
    // line or touch the locked controls.
    m_tree->setEnabled(enabled);
    for (Command c : {CmdDisconnect, CmdReadAll, CmdWriteAll, CmdCompare, CmdDefaults,
                      CmdAllDefaults, CmdFirmwareFromFile})
        m_actions[c]->setEnabled(enabled);
    for (QMenu *m : m_menus)
        m->menuAction()->setEnabled(enabled);
    const bool rw = enabled && (!m_current || readWriteAllowedOn(m_current->pageCode()));
    m_actions[CmdRead]->setEnabled(rw);
    m_actions[CmdWrite]->setEnabled(rw);
}

void TForm1::showPage(int code)
{
    // Unknown codes are ignored.
    TPageBase *p = page(code);
    if (!p)
        return;
    // The old page is deactivated and the new one activated only when the page really changes;
    // pageShown is emitted even when the same page is shown again.
    if (m_current && m_current != p)
        m_current->deactivated();
    m_pageArea->setCurrentPage(p);
    const bool changed = m_current != p;
    m_current = p;
    // The device works on the page shown here.
    m_device->setCurrentPage(p);
    if (changed)
        p->activated();
    Q_EMIT pageShown(code);
}

void TForm1::onPageSelected(int code)
{
    // During an idle session, Read and Write are first turned on; the checks below may turn them
    // off again.
    if (hasSession() && !m_device->BulkRunning) {
        m_actions[CmdRead]->setEnabled(true);
        m_actions[CmdWrite]->setEnabled(true);
    }
    if (!page(code))
        return;
    // A relay the overview does not list has nothing to show: say so in its place.
    const PageEntry *entry = PageRegistry::find(code);
    // A registry entry with a parent is a child page. When the parent page is missing or does not
    // list it, the notice takes its place and Read, Write and Defaults go off.
    if (entry && entry->parent != 0) {
        const TPageBase *parent = page(entry->parent);
        if (!parent || !parent->childPagePresent(code)) {
            m_notice->setText(
                QStringLiteral("«%1»: реле не зарегистрировано в панели, настраивать нечего.\n\n"
                               "Зарегистрируйте реле на странице «%2» (кнопка «Добавить») или "
                               "прочитайте её, если реле уже есть в панели.")
                    .arg(entry->captionText(), PageRegistry::caption(entry->parent)));
            m_pageArea->setCurrentPage(m_notice);
            for (Command c : {CmdRead, CmdWrite, CmdDefaults})
                m_actions[c]->setEnabled(false);
            Q_EMIT pageShown(code);
            return;
        }
    }
    // Defaults needs a session that is not running a bulk operation.
    m_actions[CmdDefaults]->setEnabled(hasSession() && !m_device->BulkRunning);
    showPage(code);
    if (!readWriteAllowedOn(code)) {
        m_actions[CmdRead]->setEnabled(false);
        m_actions[CmdWrite]->setEnabled(false);
    }
}

bool TForm1::isPageOnScreen() const
{
    return m_stack->currentWidget() != m_notice;
}

void TForm1::showResult(const QString &text)
{
    // The result goes to the status display when one exists, and always to the log.
    if (TOperationResult *r = TOperationResult::of(this))
        r->showStatus(text);
    logLine(text);
}

void TForm1::setReadWriteForPage()
{
    // With no current page, Read and Write follow the session alone.
    const bool rw = hasSession() && (!m_current || readWriteAllowedOn(m_current->pageCode()));
    m_actions[CmdRead]->setEnabled(rw);
    m_actions[CmdWrite]->setEnabled(rw);
}

void TForm1::setSessionCommands(bool connected)
{
    // Everything that needs a panel follows the session from here.
    m_actions[CmdConnect]->setEnabled(!connected);
    for (Command c :
         {CmdDisconnect, CmdReadAll, CmdWriteAll, CmdCompare, CmdDefaults, CmdAllDefaults, CmdStop})
        m_actions[c]->setEnabled(connected);
    // Read and Write are set by setReadWriteForPage first, then forced off below on a disconnect
    // whatever hasSession says.
    setReadWriteForPage();
    if (!connected) {
        m_actions[CmdRead]->setEnabled(false);
        m_actions[CmdWrite]->setEnabled(false);
        // Nothing shown may belong to a panel that is gone.
        for (int panel : {PanelPort, PanelPhone, PanelFirmware, PanelChip, PanelMode, PanelImei})
            m_panels[panel]->setText(QString::fromUtf8(kPanelTexts[panel]));
    }
    for (TPageBase *p : m_pageList)
        p->sessionChanged(connected);
}

void TForm1::updateConnectButtons()
{
    // Connect and Disconnect follow only whether a worker exists, not whether its connection
    // succeeded.
    m_actions[CmdDisconnect]->setEnabled(m_worker != nullptr);
    m_actions[CmdConnect]->setEnabled(m_worker == nullptr);
}

void TForm1::joinWorker()
{
    TModem *w = m_worker;
    // m_joining blocks re-entry, for example from the disconnect click the worker makes while it
    // closes.
    if (!w || m_joining)
        return;
    m_joining = true;
    // The worker's closing click must not start a second disconnect meanwhile.
    m_actions[CmdDisconnect]->setEnabled(false);
    // Waits for the worker to end while the queue keeps being served, then detaches the device
    // before the pointer is dropped.
    JoinWorker(*w, *m_queue);
    m_device->attach(nullptr);
    m_worker = nullptr;
    // Later, not now: a page may be waiting for this same thread further up.
    // Parented, so it goes with the window if the event loop does not come back.
    w->setParent(this);
    w->deleteLater();
    m_joining = false;
}

bool TForm1::connectCommand(ConnectHow how)
{
    // Refuses while another connect, disconnect, join or shutdown is running.
    if (m_connecting || m_ending || m_joining || m_shutDown)
        return false;
    m_connecting = true;
    // The Done guard clears m_connecting on every return path.
    struct Done
    {
        bool &flag;
        ~Done() { flag = false; }
    } done{m_connecting};
    m_lastConnectMessage.clear();

    // Only the interactive path shows the dialog; an unattended connect uses what the dialog
    // already holds.
    if (how == ConnectHow::Interactive && m_connectDlg->exec() != QDialog::Accepted) {
        updateConnectButtons();
        return false;
    }
    // A worker left from an earlier session is joined first, so only one worker exists at a time.
    if (m_worker) {
        // No click of a finishing worker may start a disconnect meanwhile.
        m_actions[CmdDisconnect]->setEnabled(false);
        joinWorker();
        setSessionCommands(false);
    }

    const QString portText = m_connectDlg->portText();
    const QString port = TdlgConnect::portNameOf(portText);
    // A cable link passes true for both flags and clears the phone panel. A modem link passes
    // m_config.rts() as the second argument, passes the phone number, and copies the dialog's
    // bearer to the device.
    if (m_connectDlg->connectMode() == TdlgConnect::Cable) {
        m_worker = new TModem(port, true, true, m_device, m_queue);
        m_panels[PanelPhone]->setText(QString());
    } else {
        const QString phone = m_connectDlg->phoneText();
        m_device->modemBearer = m_connectDlg->modemBearer();
        m_worker = new TModem(port, m_config.rts(), true, m_device, m_queue, phone);
        m_panels[PanelPhone]->setText(phone);
    }
    m_panels[PanelPort]->setText(portText);
    for (TPageBase *p : m_pageList)
        p->sessionStarting();

    // Attached before start, so the worker has the device from its first step.
    m_device->attach(m_worker);
    m_splash->setStatusText(QString());
    // Both buttons stay off while the splash is up; the outcome below sets them.
    m_actions[CmdDisconnect]->setEnabled(false);
    m_actions[CmdConnect]->setEnabled(false);
    m_worker->start();

    // watch is stopped right after exec returns, before clock, which the timer lambda uses by
    // reference, goes out of scope.
    QTimer watch;
    QElapsedTimer clock;
    if (how == ConnectHow::Unattended) {
        // Nobody will press "Отмена": close the dialog once the worker gave up.
        clock.start();
        TModem *w = m_worker;
        // Polled every 50 ms: once the worker has finished or 180000 ms have passed, pending queue
        // items are applied and the splash is rejected.
        connect(&watch, &QTimer::timeout, this, [this, w, &clock] {
            if (!w->isFinished() && clock.elapsed() < kUnattendedConnectMs)
                return;
            m_queue->DrainQueue();
            if (m_splash->isVisible())
                m_splash->reject();
        });
        watch.start(50);
    }
    // Nobody sees the dialog unattended: its texts go out as they change.
    const QMetaObject::Connection progress =
        how == ConnectHow::Unattended
            ? connect(m_queue, &TOutArray::controlApplied, this,
                      [this](QObject *control, const QString &text) {
                          if (control == m_splash->statusPanel() && !text.isEmpty())
                              Q_EMIT connectProgress(text);
                      })
            : QMetaObject::Connection();
    // Blocks in a nested event loop until the worker or the user closes the splash.
    const int result = m_splash->exec();
    watch.stop();
    disconnect(progress);

    // An accepted splash still counts as a failure if the worker has already finished.
    const bool ok = result == QDialog::Accepted && m_worker && !m_worker->isFinished();
    if (ok) {
        setSessionCommands(true);
        setReadWriteForPage();
        updateConnectButtons();
        Q_EMIT sessionChanged(true);
        return true;
    }
    // On failure the worker is stopped and joined, and the queue is drained before the splash text
    // is read, so the message includes the worker's last status.
    if (m_worker) {
        m_worker->Stop();
        joinWorker();
    }
    m_queue->DrainQueue();
    m_lastConnectMessage = m_splash->statusText();
    // A splash closed with no status text is reported as cancelled.
    if (m_lastConnectMessage.isEmpty())
        m_lastConnectMessage = QStringLiteral("Подключение отменено");
    setSessionCommands(false);
    updateConnectButtons();
    return false;
}

void TForm1::disconnectCommand()
{
    // m_ending stops re-entry. Pages hear sessionEnding before the worker is told to stop, and
    // sessionChanged(false) is emitted only when a worker existed.
    if (m_ending || m_joining)
        return;
    m_ending = true;
    const bool had = m_worker != nullptr;
    for (TPageBase *p : m_pageList)
        p->sessionEnding();
    if (m_worker) {
        m_actions[CmdDisconnect]->setEnabled(false);
        // Sets the device's cancel flag, as stopCommand does, before asking the worker to stop
        // with a reboot.
        m_device->CancelRequested = true;
        // The reboot is the worker's last exchange, never beside another one.
        m_worker->StopWithReboot();
        joinWorker();
    }
    setSessionCommands(false);
    updateConnectButtons();
    m_ending = false;
    if (had)
        Q_EMIT sessionChanged(false);
}

void TForm1::readPageCommand()
{
    if (!m_worker || !m_current)
        return;
    // The status map's auto-refresh box is found by caption; when several match, the last one
    // wins.
    TPageBase *statusMap = page(PageCode::StatusMap);
    QCheckBox *autoRefresh = nullptr;
    if (statusMap) {
        for (QCheckBox *c : statusMap->findChildren<QCheckBox *>())
            if (c->text() == kAutoRefresh)
                autoRefresh = c;
    }
    // Its state is saved before pageReadRequested and prepareForRead, and restored after the
    // command is sent, so a read leaves it as it was.
    const bool autoWas = autoRefresh && autoRefresh->isChecked();
    if (statusMap)
        statusMap->pageReadRequested();

    // false marks a single-page read, against the bulk true in readAllCommand.
    m_current->prepareForRead(PageRegistry::find(m_current->pageCode()), false);
    m_worker->SetCommand(WorkerCommand::ReadPage);
    if (autoRefresh)
        autoRefresh->setChecked(autoWas);
}

void TForm1::writePageCommand()
{
    if (!m_worker || !m_current)
        return;
    const PageEntry *entry = PageRegistry::find(m_current->pageCode());
    // Marks are reset before a write unless the page's entry says otherwise; an unregistered page
    // always has its marks reset.
    if (!entry || entry->resetMarksOnWrite)
        m_current->resetMarks();
    m_worker->SetCommand(WorkerCommand::WritePage);
}

void TForm1::readAllCommand()
{
    if (!m_worker)
        return;
    // Every registered page present in the window is prepared, in registry order, before one
    // ReadAll command goes to the worker.
    for (const PageEntry &entry : PageRegistry::all())
        if (TPageBase *p = page(entry.code))
            p->prepareForRead(&entry, true);
    m_worker->SetCommand(WorkerCommand::ReadAll);
}

void TForm1::writeAllCommand()
{
    if (!m_worker)
        return;
    // Only entries flagged bulkResetMarks lose their marks before a bulk write.
    for (const PageEntry &entry : PageRegistry::all())
        if (TPageBase *p = page(entry.code); p && entry.bulkResetMarks)
            p->resetMarks();
    m_worker->SetCommand(WorkerCommand::WriteAll);
}

void TForm1::defaultsPageCommand()
{
    const PageEntry *entry = m_current ? PageRegistry::find(m_current->pageCode()) : nullptr;
    // Runs only when the current page's entry allows defaults; this method itself does not check
    // the session.
    if (entry && entry->defaults)
        m_current->defaults();
}

void TForm1::allDefaultsCommand()
{
    // The order comes from allDefaultsOrder; codes with no page in the window are skipped.
    for (int code : PageRegistry::allDefaultsOrder())
        if (TPageBase *p = page(code))
            p->defaults();
}

void TForm1::stopCommand()
{
    // The cancel flag is set even when no stop callback is assigned.
    m_device->CancelRequested = true;
    if (onStop)
        onStop();
}

void TForm1::firmwareUpdateCommand()
{
    const QString text = QStringLiteral(
        "Внимание: в момент перепрошивки необходимо обеспечить постоянное питание прибора!\n"
        "Во избежание поломки прибора не прерывайте связь между программой и прибором\n"
        "во время перепрошивки!\n"
        "Настройки прибора после перепрошивки останутся прежними.\n"
        "После окончания перепрошивки необходимо подождать 10 минут перед подключением\n"
        "к прибору, после того как вы убедитесь что версия прошивки изменилась, очистите "
        "историю прибора.\n\nПродолжить?");
    QMessageBox box(QMessageBox::Question, windowTitle(), text, QMessageBox::Yes | QMessageBox::No,
                    this);
    box.setObjectName(QStringLiteral("msgFirmwareConfirm"));
    // No is the default button, so Enter does not start the update; Yes starts it only through
    // onFirmwareUpdate.
    box.setDefaultButton(QMessageBox::No);
    if (box.exec() == QMessageBox::Yes && onFirmwareUpdate)
        onFirmwareUpdate();
}

void TForm1::adaptToPanel()
{
    // Runs through the session callbacks once the panel has identified itself; the static build
    // and line take the panel's values.
    const PanelIdentity &id = m_device->id;
    const int build = id.FirmwareBuild;
    TDevVelmar::programBuild = build;
    TDevVelmar::programLine = id.FirmwareLine;

    m_tree->adaptToBuild(build);
    m_tree->setEnabled(true);
    m_tree->show();
    QList<int> sizes = m_horizontal->sizes();
    // A tree that the splitter had collapsed to zero width gets 260 pixels back.
    if (!sizes.isEmpty() && sizes[0] == 0) {
        sizes[0] = 260;
        m_horizontal->setSizes(sizes);
    }
    m_actions[CmdReadAll]->setVisible(true);
    m_actions[CmdWriteAll]->setVisible(true);
    // Builds below 49 have their IMEI panel emptied.
    if (build < 49)
        m_panels[PanelImei]->setText(QString());

    for (TPageBase *p : m_pageList)
        p->adaptToPanel(id);
}

void TForm1::toggleRelayNodes()
{
    m_tree->toggleRelays();
}

void TForm1::toggleRadioFilter()
{
    const bool on = !m_device->radioFilter;
    m_device->radioFilter = on;
    logLine(QStringLiteral("Режим фильтрации ") +
            (on ? QStringLiteral("включен") : QStringLiteral("отключен")));
}

void TForm1::copyImei()
{
    QString digits;
    // Keeps only ASCII digits: "IMEI: 35-123" copies "35123". An empty panel puts an empty string
    // on the clipboard.
    for (const QChar c : m_panels[PanelImei]->text())
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    QGuiApplication::clipboard()->setText(digits);
}

void TForm1::logLine(const QString &text)
{
    // Each line gets the queue's current time stamp; nothing is logged before the log exists.
    if (m_log)
        m_log->appendPlainText(TOutArray::stampNow() + QLatin1Char(' ') + text);
}

void TForm1::reportError(const QString &text)
{
    // A message sink set on the queue wins. Unattended runs write to stderr in the local encoding,
    // and any other run shows a warning box.
    if (m_queue && m_queue->sinks().message) {
        m_queue->sinks().message(text);
        return;
    }
    if (m_unattended) {
        std::fputs((text + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
        return;
    }
    QMessageBox::warning(this, windowTitle(), text);
}

bool TForm1::saveSettingsTo(const QString &path, QString *error)
{
    return saveSettingsFile(path, m_connectDlg, settingsPages(), error);
}

bool TForm1::loadSettingsFrom(const QString &path, QString *error, bool *blank)
{
    // settingsLoaded is emitted only after a successful load.
    if (!loadSettingsFile(path, m_connectDlg, settingsPages(), error, blank))
        return false;
    Q_EMIT settingsLoaded(path);
    return true;
}

bool TForm1::saveLogTo(const QString &path, QString *error) const
{
    // The log is written with CRLF line ends plus a final CRLF, encoded as windows-1251, through
    // QSaveFile, so a failed write leaves any earlier file as it was.
    QString text = m_log->toPlainText();
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    if (!text.isEmpty())
        text += QLatin1String("\r\n");
    QStringEncoder encoder("windows-1251");
    const QByteArray bytes = encoder.encode(text);
    QSaveFile file(path);
    // The open, a short write and the commit are all checked; the message names the native path
    // and the system's reason.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("Не удалось записать файл %1: %2")
                         .arg(QDir::toNativeSeparators(path),
                              SystemErrors::fileError(file.error(), file.errorString()));
        return false;
    }
    return true;
}

void TForm1::saveLogDialog()
{
    QFileDialog dialog(this, QStringLiteral("Сохранить"), configDir(),
                       QStringLiteral("Текстовые файлы (*.txt)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    // Each file dialog starts in the configuration folder, and an empty selection counts as
    // cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QString error;
    const QString path = dialog.selectedFiles().first();
    if (!saveLogTo(path, &error))
        reportError(error);
    else
        showResult(
            QStringLiteral("Журнал обмена сохранён в файл %1").arg(QDir::toNativeSeparators(path)));
}

void TForm1::saveSettingsDialog()
{
    QFileDialog dialog(this, QStringLiteral("Сохранить"), configDir(),
                       QStringLiteral("Файл настроек(*.ini)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("ini"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QString error;
    const QString path = dialog.selectedFiles().first();
    if (!saveSettingsTo(path, &error))
        reportError(error);
    else
        showResult(
            QStringLiteral("Настройки сохранены в файл %1").arg(QDir::toNativeSeparators(path)));
}

void TForm1::loadSettingsDialog()
{
    // During a session, unwritten changes are confirmed before a file replaces the page values.
    if (hasSession() && confirmUnwritten && !confirmUnwritten(Leave::LoadFile))
        return;
    QFileDialog dialog(this, QStringLiteral("Загрузить"), configDir(),
                       QStringLiteral("Файл настроек (*.ini);;Все файлы (*.*)"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QString error;
    const QString path = dialog.selectedFiles().first();
    if (!loadSettingsFrom(path, &error))
        reportError(error);
    else
        showResult(
            QStringLiteral("Настройки загружены из файла %1").arg(QDir::toNativeSeparators(path)));
}

void TForm1::about()
{
    m_about->exec();
}

void TForm1::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // The first activation, and only that one, may start an automatic connect. It is queued, so
    // the window finishes activating before the modal dialogs open.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !m_activatedOnce) {
        m_activatedOnce = true;
        if (m_autoConnect)
            QTimer::singleShot(0, this, [this] { connectCommand(); });
    }
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // Closing can be refused only by the unwritten-changes question, asked under the same
    // conditions as for Disconnect and never after shutdown.
    if (m_worker && !m_worker->stopRequested() && !m_unattended && !m_shutDown &&
        confirmUnwritten && !confirmUnwritten(Leave::Close)) {
        event->ignore();
        return;
    }
    // A session still running (even mid-operation) ends with the panel rebooted.
    if (m_worker)
        disconnectCommand();
    shutdown();
    event->accept();
}

void TForm1::shutdown()
{
    // Runs once: it saves the window placement, joins any worker still there, then writes the
    // dialog and page settings back. Each failure is reported but does not stop the steps after
    // it.
    if (m_shutDown)
        return;
    m_shutDown = true;
    QString error;
    if (!saveWindowPlacement(windowsIniPath(), this, &error))
        reportError(error);
    if (m_worker)
        joinWorker();
    if (!m_config.writeBack(m_connectDlg, settingsPages(), &error))
        reportError(error);
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // The progress bar sits outside the bar's layout, so it has to be moved on every resize.
    placeProgress();
}

void TForm1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Placed again on the next event loop pass, once the panels have their shown geometry.
    QTimer::singleShot(0, this, &TForm1::placeProgress);
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    // The cast result is only compared against the panel list, so any watched object can be
    // tested.
    if (event->type() == QEvent::MouseButtonRelease &&
        (watched == statusBar() || m_panels.contains(static_cast<QLabel *>(watched))))
        copyImei();
    // A resize of the bar moves the progress bar on the next pass, after the bar has laid out its
    // panels.
    if (event->type() == QEvent::Resize && watched == statusBar())
        QTimer::singleShot(0, this, &TForm1::placeProgress);
    return QMainWindow::eventFilter(watched, event);
}
