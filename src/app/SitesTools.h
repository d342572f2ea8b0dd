#pragma once

#include <QObject>
#include <QPointer>

class QAction;
class MainWindow;
class SitesWindow;

// Puts "Объекты…" into the file menu and the tool bar of the window and
// opens the register's window. One per window, its child.
class TSitesTools : public QObject
{
    Q_OBJECT
public:
    // registerUrl: the register's address ("--sites-db"), empty: the default file.
    TSitesTools(MainWindow *form, const QString &registerUrl);
    static TSitesTools *of(MainWindow *form);
    QAction *action() const { return m_action; }
    SitesWindow *window() const;
    void openCommand();

private:
    QPointer<MainWindow> m_form;
    QString m_url;
    QAction *m_action = nullptr;
    QPointer<SitesWindow> m_window;
};
