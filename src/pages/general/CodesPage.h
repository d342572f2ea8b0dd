#pragma once

#include "CodesCodec.h"
#include "PartitionsModel.h"

#include "ui/GenericSettingsPage.h"

#include <QPointer>

#include <array>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;

// "Коды" (page 14): ten user codes, each with the partitions it arms and
// disarms and a duress mark, and the programming code of the keypad. The
// codes are also read and written with the loops and partitions pages.
class CodesPage : public GenericSettingsPage
{
    Q_OBJECT
public:
    static constexpr int Rows = CodesCodec::Rows;
    static constexpr int Partitions = CodesCodec::Partitions;

    explicit CodesPage(QWidget *parent = nullptr);

    // Worker side (CodesSteps.cpp).
    bool readFromPanel(TDevVelmar &dev) override;
    bool writeToPanel(TDevVelmar &dev) override;

    void clearPage(int, int) override;
    void defaults() override;
    void adaptToPanel(const PanelIdentity &id) override;
    void attachDevice(TDevVelmar *dev) override;
    void activated() override;
    void loadSettings(const IniFile &ini) override;
    void auditValues(QHash<QString, QString> &values) const override;
    QStringList secretControls() const override;

    // The partitions the codes may be given: the device's model once attached.
    void setPartitions(PartitionsModel *model);
    PartitionsModel *partitions() const { return m_partitions; }

    // The rows as a write sends them (main thread): a disabled partition box
    // counts as unchecked and is cleared.
    QList<CodesCodec::CodeRecord> collectRows();
    // Shows a row (main thread).
    void showRow(int row, const CodesCodec::CodeRecord &record);
    // Re-derives which partition and duress boxes may be used from the
    // partitions page and the rows' showcase assignment.
    void applyRowRules();
    // Rows (0-based) that hold the showcase partition with another partition
    // or the duress mark, as a panel or a file may have them (main thread).
    QList<int> showcaseBreaches() const;
    // Names those rows in the log; they are shown and written as they are.
    void reportShowcaseBreaches();

    // The programming code clashes with a code: the box the worker waits for
    // (main thread). closed runs when it is gone; false when nobody is there
    // to answer it (its text went out as a message instead).
    bool showClash(const std::function<void()> &closed);
    static QString clashCaption();
    static QString clashText();

    // Controls by their names, for the tests.
    std::array<QLabel *, Rows> lbNum{};
    std::array<QLineEdit *, Rows> etCode{};
    std::array<std::array<QCheckBox *, Partitions>, Rows> cbRazd{};
    std::array<QCheckBox *, Rows> cbForce{};
    QLineEdit *meMCode;
    QLabel *Label1;

private:
    void buildForm();
    // A partition box was clicked: the showcase rule.
    void partitionClicked(int row, int partition);
    // A partition may or may not be given to codes any more.
    void assignabilityChanged(int partition);
    bool showcaseRule() const;

    TDevVelmar *m_dev = nullptr;
    QPointer<PartitionsModel> m_partitions;
    bool m_connected = false;
    int m_build = 999;
};
