/*
 * Adds a command to a main window's File menu and tool bar that opens a single register window,
 * reused while it exists. The window receives a function that opens the register from the stored
 * address and gives it the secret keys of the main window's pages, so the register is opened only
 * when the window first needs it.
 */
#include "SitesTools.h"

#include "SitesWindow.h"

#include "settings/ConfigPaths.h"
#include "sites/SiteRegister.h"
#include "ui/MainWindow.h"
#include "ui/PageBase.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>

// Making the object a child of the window with a fixed object name is what lets of() find it; the
// action goes before the first action of the File menu.
TSitesTools::TSitesTools(MainWindow *form, const QString &registerUrl)
    : QObject(form)
    , m_form(form)
    , m_url(registerUrl)
{
    setObjectName(QStringLiteral("SitesTools"));
    m_action = new QAction(QStringLiteral("Объекты…"), form);
    m_action->setObjectName(QStringLiteral("mnuSites"));
    m_action->setIconText(QStringLiteral("Объекты"));
    if (QMenu *file = form->menu(QStringLiteral("Файл")))
        file->insertAction(file->actions().value(0), m_action);
    if (QToolBar *bar = form->toolBar())
        bar->addAction(m_action);
    connect(m_action, &QAction::triggered, this, &TSitesTools::openCommand);
}

TSitesTools *TSitesTools::of(MainWindow *form)
{
    // Only direct children are searched, so a tools object owned by anything else is not found.
    return form ? form->findChild<TSitesTools *>(QStringLiteral("SitesTools"),
                                                 Qt::FindDirectChildrenOnly)
                : nullptr;
}

void TSitesTools::openCommand()
{
    if (!m_form)
        return;
    if (!m_window) {
        // The guarded pointer lets the opener skip the secret keys if the main window is gone; the
        // address is copied so the opener does not depend on this object.
        QPointer<MainWindow> form = m_form;
        const QString url = m_url;
        // Created only once; m_window is a QPointer, so if the dialog is deleted it becomes null
        // and the next command builds a new one.
        m_window = new SitesWindow(
            [form, url](QString *error) -> std::unique_ptr<SiteRegister> {
                RegisterUrl where;
                if (!RegisterUrls::parse(url, configDir(), &where, error))
                    return nullptr;
                std::unique_ptr<SiteRegister> reg = SiteRegister::open(where, error);
                if (reg && form) {
                    SettingsText::SecretKeys secrets;
                    for (TPageBase *page : form->pages())
                        for (const QString &control : page->secretControls())
                            secrets.insert(
                                SettingsText::secretKey(page->settingsSection(), control));
                    reg->setSecretKeys(secrets);
                }
                return reg;
            },
            m_form);
    }
    m_window->show();
    m_window->raise();
    // openRegister returns at once when the register is already open, so repeating the command
    // only shows and raises the window.
    m_window->openRegister();
}

SitesWindow *TSitesTools::window() const
{
    return m_window;
}
