#pragma once

#include "audit/ShadowPages.h"

#include <QObject>
#include <QPointer>

class QAction;
class MainWindow;

// Puts "Отчёт о настройках…" into the file menu and "Изменено относительно
// заводских…" into the settings menu of the window, and runs them. One per
// window, its child.
class TReportTools : public QObject
{
    Q_OBJECT
public:
    TReportTools(MainWindow *form, PageFactory factory);
    static TReportTools *of(MainWindow *form);

    PageFactory factory() const { return m_factory; }
    QAction *reportAction() const { return m_report; }
    QAction *diffAction() const { return m_diff; }

    // The window's commands (the report asks for the name and the file).
    void reportCommand();
    void diffCommand();

private:
    QPointer<MainWindow> m_form;
    PageFactory m_factory;
    QAction *m_report = nullptr;
    QAction *m_diff = nullptr;
};
