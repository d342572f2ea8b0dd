#pragma once

#include "common/Colours.h"
#include "common/Rig.h"

#include <QStringList>

// How long a page test waits for one answer: a silent answer costs this
// much, and a loaded machine never makes a simulated answer this late.
inline constexpr int kRequestTimeoutMs = 1500;

// One settings page on a session to the simulated panel, driven as the main
// window drives it: read = the page's pre-read reset then command 3, write =
// reset marks then command 4.
template <typename Page> struct PageSession
{
    Rig rig;
    Page page;

    PageSession()
    {
        page.attachDevice(&rig.dev);
        rig.dev.registerPage(&page);
        rig.dev.setCurrentPage(&page);
        page.show();
    }

    bool connect()
    {
        rig.startSession();
        if (!rig.sessionUp())
            return false;
        page.adaptToPanel(rig.dev.id);
        page.sessionChanged(true);
        rig.panel.clearCommands();
        return true;
    }

    bool run(quint8 code, int timeoutMs = 10000) { return rig.runCommand(code, timeoutMs); }
    bool read()
    {
        page.prepareRead();
        return run(3);
    }
    bool write()
    {
        page.resetMarks();
        return run(4);
    }
    // The commands the page sent, without keep-alive polls.
    QStringList sent() const { return rig.commandsWithoutPolls(); }
    // Only the writes among them.
    QStringList written() const { return writeCommands(sent()); }

    static QStringList writeCommands(const QStringList &sent)
    {
        QStringList out;
        for (const QString &c : sent)
            if (c.contains(QLatin1Char('=')))
                out << c;
        return out;
    }
};
