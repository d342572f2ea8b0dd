/*
 * Builds the program's main window: the command actions with their menus and toolbar, a page tree
 * beside a page area over a log, and a row of status panels with a progress bar laid over one of
 * them. The constructor registers each supplied page with the window, the page area and a
 * TDevVelmar device that sends through a TOutArray queue. wireSession then hands the queue's sinks
 * and the device's session hooks to the widgets, so output from the worker thread reaches them
 * through the queue. Page changes, locks and adaptation to a connected panel all end in
 * applyCommandState. Close and destruction both go through shutdown, which runs once and saves
 * placement, joins the worker and writes settings back.
 */
#include "MainWindow.h"
#include "link/ProgramName.h"
#include "link/SystemErrors.h"

#include "AboutDialog.h"
#include "ConnectDialog.h"
#include "OperationResult.h"
#include "PageArea.h"
#include "PageBase.h"
#include "PageTree.h"
#include "SessionController.h"
#include "SplashDialog.h"
#include "TextFit.h"
#include "WaitingNotice.h"
#include "WindowFit.h"

#include "link/DevVelmar.h"
#include "link/FirmwareBuilds.h"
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
// Pixel widths of the status panels, indexed by the panel enums like kPanelTexts. Their sum, 990,
// plus 420 is the width below which fitStatusPanels treats the bar as narrow.
constexpr int kPanelWidths[MainWindow::StatusPanelCount] = {120, 100, 140, 90, 140, 200, 200};
// Captions the panels show while they hold no value. fitStatusPanels and clearPanelStatus compare
// against or restore these texts, so they must match what the sinks write when a value is absent.
const char *const kPanelTexts[MainWindow::StatusPanelCount] = {
    "Com-порт:", "Телефон:", "Версия прошивки:", "", "Режим работы:", "", "IMEI:"};
} // namespace

MainWindow::MainWindow(const QList<TPageBase *> &pages, QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        version = QStringLiteral(VELMAR_VERSION);
    setWindowTitle(QStringLiteral("%1 v %2").arg(programName(), version));
    setMinimumSize(800, 560);
    QSize size(1100, 750);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size());
    resize(size);

    // Opened before the widgets exist, so an error is only kept here; logLine would drop it while
    // m_log is still null.
    QString configError;
    m_config.open({}, &configError);

    // These statics keep this build and line until adaptToPanel copies the connected panel's
    // identity into them.
    TDevVelmar::programBuild = NoPanelBuild;
    TDevVelmar::programLine = 999;

    // Created before buildActions, which connects the Disconnect action straight to this
    // controller's slot.
    m_session = new SessionController(*this);
    buildActions();
    buildMenus();
    buildToolBar();
    buildCentral();
    buildStatusBar();
    m_actions[CmdFirmwareFromFile]->setVisible(true);
    // Logged only now, after buildCentral has created m_log.
    if (!configError.isEmpty())
        logLine(configError);

    // The queue and device come after the widgets because wireSession hands them the log, the
    // panels and the toolbar button.
    m_queue = new TOutArray(this);
    m_device = new TDevVelmar(m_queue, this);
    m_splash = new SplashDialog(this);

    // Page order in m_pageList is the order given; m_pages maps each page code to its page. Each
    // page's locked controls are gathered into one list that postLock later enables or disables
    // together.
    for (TPageBase *p : pages) {
        m_pageList.append(p);
        m_pages.insert(p->pageCode(), p);
        m_pageArea->addPage(p);
        m_device->registerPage(p);
        p->attachDevice(m_device);
        m_lockedControls += p->lockedControls();
        // Queued, so the connect attempt starts after the page's own signal handler has returned.
        connect(
            p, &TPageBase::reconnectRequested, this, [this] { connectCommand(); },
            Qt::QueuedConnection);
        // A grid text too long for its column is still there to read.
        TextFit::tipElided(p);
    }
    m_waiting = new WaitingNotice(this);
    m_connectDlg = new ConnectDialog(this);
    m_connectDlg->setModemBearer(m_config.proto());
    // The factory key an empty or non-numeric key field stands for; a setting
    // so a site with another factory key needs no new program.
    QString factoryKey = m_config.ini()
                             .value(QStringLiteral("Connect"), QStringLiteral("DefaultMasterKey"))
                             .trimmed();
    // An empty or missing setting falls back to the compiled-in key; the dialog and the device
    // always get the same key.
    if (factoryKey.isEmpty())
        factoryKey = QString::fromLatin1(TDevVelmar::DefaultMasterKey);
    m_connectDlg->setDefaultMasterKey(factoryKey);
    m_device->setMasterKeyFallback(factoryKey);
    // The bearer starts from the configuration and then follows the dialog's choice through the
    // connection below.
    m_device->modemBearer = m_config.proto();
    connect(m_connectDlg, &ConnectDialog::modemBearerChanged, this,
            [this](int bearer) { m_device->modemBearer = bearer; });
    m_about = new AboutDialog(version, this);

    // Needs the queue, device, splash, connect dialog and toolbar, so it comes after all of them
    // are built.
    wireSession();
    // Owned by the window as its parent; showResult finds it again with TOperationResult::of.
    new TOperationResult(this);

    for (TPageBase *p : m_pageList)
        p->applyProgramOptions(&m_config.ini());

    m_tree->buildShipped();
    m_tree->expandAll();
    // The tree as wide as its captions: a small screen keeps the width for the page.
    m_horizontal->setSizes({qMax(m_tree->minimumWidth(), m_tree->captionsWidth() + 2), 840});
    // If selecting General did not make any page current, the first registered page is shown so
    // the area is never left empty.
    m_tree->selectPage(PageCode::General);
    if (!m_current && !m_pageList.isEmpty())
        showPage(m_pageList.first()->pageCode());

    // Page settings are loaded into the same page set that shutdown writes back through
    // settingsPages.
    m_config.loadPages(m_connectDlg, settingsPages());
    // Natural size: the widest page beside the tree without sideways scrolling.
    const int natural = m_tree->minimumWidth() + m_pageArea->widthForWidestPage() + 120;
    WindowFit::place(this, windowsIniPath(), QSize(qMax(natural, 1100), 800));

    // Every page starts in the no-session state; the queue timer starts last so posted updates
    // reach a fully built window.
    applyCommandState();
    for (TPageBase *p : m_pageList)
        p->sessionChanged(false);
    m_queue->startTimer();
}

// Emits closing before shutdown; shutdown does nothing if closeEvent has already run it.
MainWindow::~MainWindow()
{
    Q_EMIT closing();
    shutdown();
}

// Only pages with a settings section take part in loading and writing back program settings.
QList<ISettingsPage *> MainWindow::settingsPages() const
{
    QList<ISettingsPage *> list;
    for (TPageBase *p : m_pageList)
        if (!p->settingsSection().isEmpty())
            list.append(p);
    return list;
}

// Compares titles with the '&' mnemonic marks removed, so "Файл" finds "&Файл". Returns nullptr
// when no menu has that title.
QMenu *MainWindow::menu(const QString &title) const
{
    for (QMenu *m : m_menus)
        if (m->title().remove(QLatin1Char('&')) == title)
            return m;
    return nullptr;
}

void MainWindow::buildActions()
{
    // One row per command: object name, menu text, shorter toolbar text, standard icon and an
    // optional shortcut.
    struct Def
    {
        Command command;
        const char *name;
        const char *text;
        const char *iconText;
        QStyle::StandardPixmap icon;
        QKeySequence shortcut;
    };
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
        // Esc stops as the button does; a dialog or an open list keeps its own Esc.
        {CmdStop, "tbtnStop", "Остановить чтение/запись настроек", "Стоп", QStyle::SP_BrowserStop,
         QKeySequence(Qt::Key_Escape)},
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
    // The full text becomes the menu text and tooltip. The toolbar text is set only when the row
    // gives one; otherwise the action's own text is used.
    for (const Def &d : defs) {
        auto *a = new QAction(style()->standardIcon(d.icon), QString::fromUtf8(d.text), this);
        a->setObjectName(QString::fromLatin1(d.name));
        if (*d.iconText)
            a->setIconText(QString::fromUtf8(d.iconText));
        a->setToolTip(QString::fromUtf8(d.text));
        if (!d.shortcut.isEmpty())
            a->setShortcut(d.shortcut);
        // Actions are indexed by their Command value, which menus, toolbar and handlers use to
        // reach them.
        m_actions[d.command] = a;
    }

    connect(m_actions[CmdConnect], &QAction::triggered, this, [this] { connectCommand(); });
    connect(m_actions[CmdDisconnect], &QAction::triggered, m_session,
            &SessionController::disconnectRequested);
    connect(m_actions[CmdRead], &QAction::triggered, this, &MainWindow::readPageCommand);
    connect(m_actions[CmdWrite], &QAction::triggered, this, &MainWindow::writePageCommand);
    connect(m_actions[CmdReadAll], &QAction::triggered, this, &MainWindow::readAllCommand);
    connect(m_actions[CmdWriteAll], &QAction::triggered, this, &MainWindow::writeAllCommand);
    connect(m_actions[CmdDefaults], &QAction::triggered, this, &MainWindow::defaultsPageCommand);
    connect(m_actions[CmdAllDefaults], &QAction::triggered, this, &MainWindow::allDefaultsCommand);
    connect(m_actions[CmdStop], &QAction::triggered, this, &MainWindow::stopCommand);
    // The hook is checked when the action fires, so it may be assigned after construction or not
    // at all.
    connect(m_actions[CmdFirmwareFromFile], &QAction::triggered, this, [this] {
        if (onFirmwareFromFile)
            onFirmwareFromFile();
    });
    connect(m_actions[CmdFirmware], &QAction::triggered, this, &MainWindow::firmwareUpdateCommand);
    connect(m_actions[CmdSaveSettings], &QAction::triggered, this, &MainWindow::saveSettingsDialog);
    connect(m_actions[CmdLoadSettings], &QAction::triggered, this, &MainWindow::loadSettingsDialog);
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
    // Checkable and checked from the start; whoever reads this action sees reading back on by
    // default.
    m_actions[CmdVerifyWrite]->setCheckable(true);
    m_actions[CmdVerifyWrite]->setChecked(true);
    // Exit goes through close, so closeEvent's confirmation and shutdown apply to it as well.
    connect(m_actions[CmdExit], &QAction::triggered, this, &QWidget::close);
    connect(m_actions[CmdAbout], &QAction::triggered, this, &MainWindow::about);

    // The window sees these before its controls do.
    auto *relays = new QShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R), this);
    // Window-level shortcuts that switch the relay nodes in the tree and the device's radio
    // filter.
    connect(relays, &QShortcut::activated, this, &MainWindow::toggleRelayNodes);
    auto *filter = new QShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_D), this);
    connect(filter, &QShortcut::activated, this, &MainWindow::toggleRadioFilter);
}

void MainWindow::buildMenus()
{
    // A CommandCount entry in a list stands for a separator rather than an action.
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
    // Alt with the underlined letter opens a menu; F10 opens the first one.
    add("mnuFile", "&Файл", {CmdExit});
    add("mnuConnection", "&Соединение", {CmdConnect, CmdDisconnect});
    add("mnuPanel", "&Панель",
        {CmdRead, CmdWrite, CmdReadAll, CmdWriteAll, CmdStop, CommandCount, CmdDefaults,
         CmdAllDefaults, CommandCount, CmdCompare, CommandCount, CmdFirmware, CmdFirmwareFromFile});
    add("mnuSettings", "&Настройки",
        {CmdSaveSettings, CmdLoadSettings, CommandCount, CmdVerifyWrite, CmdRestoreSnapshot,
         CommandCount, CmdRelayTemplates});
    add("mnuHelp", "П&омощь", {CmdAbout});
    // F10 opens the first menu whose menu action is enabled, skipping disabled ones.
    auto *menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(menuKey, &QShortcut::activated, this, [this] {
        for (QMenu *m : std::as_const(m_menus))
            if (m->menuAction()->isEnabled()) {
                menuBar()->setActiveAction(m->menuAction());
                return;
            }
    });
}

void MainWindow::buildToolBar()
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
    // Each toolbar button's name is "tbtn" plus the action name without its first three
    // characters: "mnuConnect" gives "tbtnConnect".
    for (QAction *a : m_toolBar->actions())
        if (QWidget *w = m_toolBar->widgetForAction(a))
            w->setObjectName(QStringLiteral("tbtn") + a->objectName().mid(3));
}

void MainWindow::buildCentral()
{
    m_tree = new TPageTree;
    m_tree->setMinimumWidth(180);
    connect(m_tree, &TPageTree::pageSelected, this, &MainWindow::onPageSelected);

    m_pageArea = new TPageArea;
    // The stack is kept so isPageOnScreen can tell whether the notice label is showing.
    m_stack = m_pageArea->stack();
    m_notice = new QLabel;
    m_notice->setObjectName(QStringLiteral("lbNoPage"));
    m_notice->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_notice->setWordWrap(true);
    m_notice->setMargin(16);
    // The notice sits in the page area as a page of its own; onPageSelected shows it in place of a
    // relay page with nothing to configure.
    m_pageArea->addPage(m_notice);

    m_horizontal = new QSplitter(Qt::Horizontal);
    m_horizontal->setObjectName(QStringLiteral("Splitter2"));
    m_horizontal->addWidget(m_tree);
    m_horizontal->addWidget(m_pageArea);
    // Only the page area takes extra width when the window grows; the tree keeps its size.
    m_horizontal->setStretchFactor(0, 0);
    m_horizontal->setStretchFactor(1, 1);
    m_horizontal->setSizes({260, 840});

    m_log = new QPlainTextEdit;
    m_log->setObjectName(QStringLiteral("Memo1"));
    m_log->setReadOnly(true);
    m_log->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Capped at 200000 lines; QPlainTextEdit drops the oldest lines beyond that.
    m_log->setMaximumBlockCount(200000);
    m_log->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The log uses the tooltip colours of the current palette.
    QPalette info = m_log->palette();
    info.setColor(QPalette::Base, info.color(QPalette::ToolTipBase));
    info.setColor(QPalette::Text, info.color(QPalette::ToolTipText));
    m_log->setPalette(info);

    auto *clear = new QPushButton(QStringLiteral("Очистить"));
    clear->setObjectName(QStringLiteral("btnClearLog"));
    auto *save = new QPushButton(QStringLiteral("Сохранить"));
    save->setObjectName(QStringLiteral("btnSaveLog"));
    connect(clear, &QPushButton::clicked, m_log, &QPlainTextEdit::clear);
    connect(save, &QPushButton::clicked, this, &MainWindow::saveLogDialog);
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
    // Neither the pages nor the log can be dragged down to nothing.
    m_vertical->setChildrenCollapsible(false);

    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->addWidget(m_vertical);
    setCentralWidget(central);
}

void MainWindow::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(true);
    // Each panel is filtered so a click copies the IMEI and so moves of the sixth panel reposition
    // the progress bar.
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
    // A child of the bar but not added to its layout; placeProgress sets its geometry by hand over
    // one panel.
    m_progress = new QProgressBar(bar);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setTextVisible(false);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setVisible(true);
    placeProgress();
}

// On a narrow window the panels that show no value (the phone of a cable
// link, an unknown chip, no IMEI yet) step aside: the operation's message
// takes their width rather than being cut.
void MainWindow::fitStatusPanels()
{
    // Called from the status sink, which may run before all panels exist.
    if (m_panels.size() < StatusPanelCount)
        return;
    int all = 0;
    for (int i = 0; i < StatusPanelCount; ++i)
        all += kPanelWidths[i];
    // Room for a message such as "Чтение 12 из 15: «Характеристики радиосистемы»".
    const bool narrow = statusBar()->width() < all + 420;
    for (int panel : {PanelPort, PanelPhone, PanelFirmware, PanelChip, PanelImei}) {
        QLabel *l = m_panels[panel];
        const QString text = l->text().trimmed();
        const bool caption = text == QString::fromUtf8(kPanelTexts[panel]);
        // A panel counts as empty when blank, or when it still shows its caption, except the port
        // and firmware panels, whose captions stay visible.
        const bool empty =
            text.isEmpty() || (caption && panel != PanelPort && panel != PanelFirmware);
        l->setVisible(!(narrow && empty));
        // A value narrower than its panel leaves the rest to the message.
        const int needed = l->fontMetrics().horizontalAdvance(l->text()) + 2 * l->frameWidth() + 8;
        // On a narrow bar a panel with a value shrinks to its text width plus frame and 8 pixels,
        // but never grows past its default width; caption panels keep the default.
        l->setFixedWidth(narrow && !caption ? qMin(kPanelWidths[panel], needed)
                                            : kPanelWidths[panel]);
    }
}

void MainWindow::placeProgress()
{
    // Skipped until the progress bar and all panels exist, since resize and move events arrive
    // during construction.
    if (!m_progress || m_panels.size() < StatusPanelCount)
        return;
    // Over the sixth panel, as wide as the fifth minus 4 pixels.
    const QRect sixth = m_panels[PanelFree]->geometry();
    const int height = statusBar()->height();
    // Placed one pixel down, with a height of at least 1 even on a bar one pixel high.
    m_progress->setGeometry(sixth.x(), 1, m_panels[PanelMode]->width() - 4, qMax(1, height - 1));
    m_progress->raise();
}

void MainWindow::wireSession()
{
    // These sinks are where the queue delivers log text and status panel updates.
    TOutSinks &sinks = m_queue->sinks();
    sinks.logMemo = m_log;
    // QList::value returns null for an out-of-range index, so a bad panel number is ignored.
    sinks.status = [this](int panel, const QString &text) {
        if (QLabel *l = m_panels.value(panel)) {
            l->setText(text);
            fitStatusPanels();
        }
    };
    // Only a form that is one of the registered pages is shown; any other widget is ignored.
    connect(m_queue, &TOutArray::formShowRequested, this, [this](QWidget *form) {
        for (TPageBase *p : m_pageList)
            if (p == form)
                showPage(p->pageCode());
    });

    // Hooks the device's session code uses to reach widgets and window methods.
    TSessionUi &ui = m_device->ui();
    ui.splashStatus = m_splash->statusPanel();
    ui.splashOk = m_splash->okButton();
    ui.disconnectButton = m_toolBar->widgetForAction(m_actions[CmdDisconnect]);
    ui.tree = m_tree;
    ui.masterKeyText = [this] { return m_connectDlg->masterKey(); };
    ui.adaptToPanel = [this] { adaptToPanel(); };
    // Each connect resets the update counters and records whether the link is remote before any
    // firmware offer.
    ui.afterConnect = [this](bool remote) {
        updateStage = 1;
        updateBlocks = 0;
        updateErrors = 0;
        updateRemote = remote;
        // An offer nobody can answer would hold the session: not in batch mode.
        // Asked later, not inside this call: the worker waits for it to return.
        if (remote && onFirmwareOffer && !m_unattended)
            QTimer::singleShot(0, this, [this] {
                // Checked again when the timer fires, since the session may have ended or the hook
                // been cleared meanwhile.
                if (worker() && onFirmwareOffer)
                    onFirmwareOffer();
            });
    };
    ui.treeHasPage = [this](int code) { return m_tree->hasPage(code); };
    ui.postLock = [this](bool locked) { postLock(locked); };
}

// Worker thread: only posts, so the lock takes its place among the updates
// posted before and after it. The locked list is fixed after start.
void MainWindow::postLock(bool locked)
{
    m_queue->PostCall([this, locked] {
        m_locked = locked;
        applyCommandState();
        for (QObject *c : std::as_const(m_lockedControls))
            TOutArray::applyControlCommand(c, UiCommand::SetEnabled, {}, locked ? 0 : 1);
    });
}

// Unlike postLock this runs at once and changes only the commands, not the pages' locked controls.
void MainWindow::setAllCommandsEnabled(bool enabled)
{
    m_locked = !enabled;
    applyCommandState();
}

void MainWindow::showPage(int code)
{
    // An unknown code changes nothing, not even the command state.
    TPageBase *p = page(code);
    if (!p)
        return;
    // The old page is told first, then the area switches. activated runs only on a real change,
    // but pageShown is emitted every time, even for the page already shown.
    if (m_current && m_current != p)
        m_current->deactivated();
    m_pageArea->setCurrentPage(p);
    const bool changed = m_current != p;
    m_current = p;
    m_device->setCurrentPage(p);
    applyCommandState();
    if (changed)
        p->activated();
    Q_EMIT pageShown(code);
}

void MainWindow::onPageSelected(int code)
{
    // A tree code without a registered page only refreshes the command state.
    if (!page(code)) {
        applyCommandState();
        return;
    }
    // A relay the overview does not list has nothing to show: say so in its place.
    const PageEntry *entry = PageRegistry::find(code);
    // A child page is shown only if its parent page exists and reports the child present.
    // Otherwise the notice is shown and m_current, and with it the device's current page, stays
    // the previous page.
    if (entry && entry->parent != 0) {
        const TPageBase *parent = page(entry->parent);
        if (!parent || !parent->childPagePresent(code)) {
            m_notice->setText(
                QStringLiteral("«%1»: реле не зарегистрировано в панели, настраивать нечего.\n\n"
                               "Зарегистрируйте реле на странице «%2» (кнопка «Добавить») или "
                               "прочитайте её, если реле уже есть в панели.")
                    .arg(entry->captionText(), PageRegistry::caption(entry->parent)));
            m_pageArea->setCurrentPage(m_notice);
            applyCommandState();
            Q_EMIT pageShown(code);
            return;
        }
    }
    showPage(code);
}

bool MainWindow::isPageOnScreen() const
{
    // False while the notice label stands in place of a page.
    return m_stack->currentWidget() != m_notice;
}

void MainWindow::showResult(const QString &text)
{
    // Shown by the result widget when it exists; always logged.
    if (TOperationResult *r = TOperationResult::of(this))
        r->showStatus(text);
    logLine(text);
}

TModem *MainWindow::worker() const
{
    // Null before the session controller exists or while it has no worker.
    return m_session ? m_session->worker() : nullptr;
}

QString MainWindow::lastConnectMessage() const
{
    return m_session->lastConnectMessage();
}

bool MainWindow::connectCommand(ConnectHow how)
{
    return m_session->connectPanel(how);
}

void MainWindow::disconnectCommand()
{
    m_session->disconnectPanel();
}

void MainWindow::clearPanelStatus()
{
    // Every panel but the free one returns to its caption, and the device's mode is cleared with
    // them.
    for (int panel : {PanelPort, PanelPhone, PanelFirmware, PanelChip, PanelMode, PanelImei})
        m_panels[panel]->setText(QString::fromUtf8(kPanelTexts[panel]));
    m_device->setMode(QString());
    fitStatusPanels();
}

void MainWindow::adaptToPanel()
{
    const PanelIdentity &id = m_device->id;
    const int build = id.FirmwareBuild;
    // From here on the statics describe the connected panel instead of this program's build.
    TDevVelmar::programBuild = build;
    TDevVelmar::programLine = id.FirmwareLine;

    m_tree->adaptToBuild(build);
    applyCommandState();
    m_tree->show();
    QList<int> sizes = m_horizontal->sizes();
    // A tree dragged to zero width is brought back to 260 so the adapted tree can be seen.
    if (!sizes.isEmpty() && sizes[0] == 0) {
        sizes[0] = 260;
        m_horizontal->setSizes(sizes);
    }
    m_actions[CmdReadAll]->setVisible(true);
    m_actions[CmdWriteAll]->setVisible(true);
    // Builds before FirstImeiBuild get a blank IMEI panel, which fitStatusPanels then counts as
    // empty.
    if (build < FirstImeiBuild)
        m_panels[PanelImei]->setText(QString());
    fitStatusPanels();

    // Pages adapt last, after the tree and the command state already reflect the build.
    for (TPageBase *p : m_pageList)
        p->adaptToPanel(id);
}

void MainWindow::toggleRelayNodes()
{
    m_tree->toggleRelays();
}

void MainWindow::toggleRadioFilter()
{
    // Flips the device's flag and logs the new state.
    const bool on = !m_device->radioFilter;
    m_device->radioFilter = on;
    logLine(QStringLiteral("Режим фильтрации ") +
            (on ? QStringLiteral("включен") : QStringLiteral("отключен")));
}

void MainWindow::copyImei()
{
    QString digits;
    // Only the digits of the panel text are kept, so a panel showing just its caption copies empty
    // text.
    for (const QChar c : m_panels[PanelImei]->text())
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    QGuiApplication::clipboard()->setText(digits);
}

void MainWindow::logLine(const QString &text)
{
    // Each line starts with the queue's current time stamp; nothing is logged before the log
    // widget exists.
    if (m_log)
        m_log->appendPlainText(TOutArray::stampNow() + QLatin1Char(' ') + text);
}

void MainWindow::reportError(const QString &text)
{
    // The queue's message sink comes first, then stderr in unattended mode, and a warning box only
    // otherwise.
    if (m_queue && m_queue->sinks().message) {
        m_queue->sinks().message(text);
        return;
    }
    if (m_unattended) {
        std::fputs((text + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
        return;
    }
    QMessageBox::warning(this, programName(), text);
}

void MainWindow::about()
{
    m_about->exec();
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Runs once, on the first activation; the automatic connect is deferred so activation finishes
    // before the session starts.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !m_activatedOnce) {
        m_activatedOnce = true;
        if (m_autoConnect)
            QTimer::singleShot(0, this, [this] { connectCommand(); });
    }
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    TModem *w = worker();
    // The unwritten-settings question is asked only for a running, unstopped worker, in
    // interactive mode, before shutdown and when the hook is set; a refusal keeps the window open.
    if (w && !w->stopRequested() && !m_unattended && !m_shutDown && confirmUnwritten &&
        !confirmUnwritten(Leave::Close, {})) {
        event->ignore();
        return;
    }
    // A session still running (even mid-operation) ends with the panel rebooted.
    if (w)
        disconnectCommand();
    shutdown();
    event->accept();
}

void MainWindow::shutdown()
{
    // Guards the close and destructor paths so placement and settings are written once.
    if (m_shutDown)
        return;
    m_shutDown = true;
    QString error;
    if (!saveWindowPlacement(windowsIniPath(), this, &error))
        reportError(error);
    // Window placement is saved before the worker is joined, and settings are written back only
    // after it has finished.
    m_session->joinWorker();
    if (!m_config.writeBack(m_connectDlg, settingsPages(), &error))
        reportError(error);
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    placeProgress();
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Deferred so the status bar has laid out its panels before the bar is placed.
    QTimer::singleShot(0, this, &MainWindow::placeProgress);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // A click on the bar or any panel copies the IMEI; the cast only serves the pointer
    // comparison.
    if (event->type() == QEvent::MouseButtonRelease &&
        (watched == statusBar() || m_panels.contains(static_cast<QLabel *>(watched))))
        copyImei();
    // The progress bar lies over the sixth panel wherever the panels before it put it.
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
        m_panels.size() == StatusPanelCount && watched == m_panels[PanelFree])
        placeProgress();
    // A bar resize refits the panels at once and places the progress bar after the layout settles.
    if (event->type() == QEvent::Resize && watched == statusBar()) {
        fitStatusPanels();
        QTimer::singleShot(0, this, &MainWindow::placeProgress);
    }
    return QMainWindow::eventFilter(watched, event);
}
