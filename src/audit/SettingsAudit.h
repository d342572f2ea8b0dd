#pragma once

#include "audit/PageSource.h"
#include "audit/SettingsDiff.h"
#include "audit/ShadowPages.h"
#include "settings/IniFile.h"

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class TDevVelmar;
class MainWindow;

// The three answers to an installer's fear of writing the wrong thing:
// "Сравнить с панелью" (the panel's settings read into shadow pages and set
// against the window's), the read-back after every write, and the snapshot
// of the panel's settings before a write-all. One per window, its child.
class TSettingsAudit : public QObject
{
    Q_OBJECT
public:
    TSettingsAudit(MainWindow *form, PageFactory factory);
    ~TSettingsAudit() override;
    static TSettingsAudit *of(MainWindow *form);

    // Read back after writing: the window's check box (kept in current.ini)
    // sets it; batch mode sets it for its run only.
    void setVerify(bool on) { m_verify = on; }
    bool verifies() const;
    // Snapshot before a write-all (on unless told otherwise), and where.
    void setSnapshots(bool on) { m_snapshots = on; }
    void setSnapshotDir(const QString &dir);
    QString snapshotDir() const;
    QString lastSnapshot() const;

    // Main thread: starts the comparison; false without a session or while
    // the worker is busy. The result comes with compared().
    bool compare();
    bool lastCompareOk() const { return m_compareOk; }
    QString lastCompareError() const { return m_compareError; }
    QList<SettingDiff> lastDifferences() const { return m_diffs; }
    // The pages the last comparison left out, as the installer is told
    // ("Не сравнивались: …"); empty when it compared every page.
    QString lastLeftOut() const { return m_leftOut; }
    QList<int> lastLeftOutPages() const { return m_leftOutPages; }
    // How long the last shadow read took, from building the pages to the
    // differences (for the bench).
    qint64 lastShadowMs() const { return m_lastShadowMs; }

    // The snapshot list, and one snapshot loaded into the pages (nothing is
    // written: that stays the installer's decision).
    void showSnapshots();
    bool restoreSnapshot(const QString &path, QString *error = nullptr);

Q_SIGNALS:
    void compared(bool ok);

private:
    void compareJob();
    // Worker: what of codes holds values of this run (PageSource::split).
    PageSource::Split splitBySource(const QList<int> &codes);
    QString verifyJob(const QList<int> &written);
    bool snapshotJob();
    // Worker: "Записать без снимка?" put to the installer, who may let a
    // write-all go on without the snapshot the failed pages spoilt. Nothing
    // when nobody is there to answer (batch: --no-snapshot instead).
    std::optional<bool> askWithoutSnapshot(const QList<int> &failed);
    void captureReadAll();
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showResult();
    // Worker: shadows of codes' pages read from the panel. ok false when a
    // page failed or the job was stopped; *program holds the window's values
    // taken just before. diffs cover the pages read, also when others failed.
    struct ShadowRead
    {
        bool built = false;
        bool ok = false;
        bool stopped = false;
        QList<int> codes;
        QList<int> failed;
        SettingsDump program; // the window's pages before the read
        IniFile programFile;  // and in file form
        QList<SettingDiff> diffs;
        std::optional<IniFile> file; // the panel's settings in file form
    };
    ShadowRead shadowRead(const QList<int> &codes, bool wantFile);
    // Worker: the pages of first's refusals read again until each refusal
    // shows the same panel value twice in a row or goes; the rest as first.
    // A page whose reads never agree, or are lost, is failed.
    ShadowRead readAgain(const ShadowRead &first);
    // Worker: the pages first could not read, read up to twice more; the rest as first.
    ShadowRead readFailedAgain(const ShadowRead &first);

    QPointer<MainWindow> m_form;
    PageFactory m_factory;
    QPointer<TDevVelmar> m_device;
    std::function<void()> m_previousStop;
    std::unique_ptr<ShadowPages> m_shadow; // main thread only
    std::atomic_bool m_snapshots{true};
    std::atomic_bool m_verify{true};
    QString m_snapshotDir;
    QString m_lastSnapshot;
    // The window's pages right after a read-all, while nothing was written since.
    mutable QMutex m_captureMutex;
    std::optional<IniFile> m_capture;
    std::atomic<qint64> m_lastShadowMs{0};
    bool m_compareOk = false;
    QString m_compareError;
    QList<SettingDiff> m_diffs;
    QString m_leftOut;
    QList<int> m_leftOutPages;
    QPointer<QWidget> m_compareDlg;
};
