// Every page with a schema, walked: each control that holds a setting has a
// row, each row has its control (or says why not), a command the simulated
// panel knows and a value of the fully set-up panel away from the factory's.
// A page's schema listed in pageSchemas() joins the walk by itself.
#include "app/Pages.h"
#include "app/Schemas.h"
#include "link/ControlValue.h"
#include "sim/PanelModel.h"
#include "ui/PageBase.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <memory>

namespace {

// The kinds the settings files keep for a page built on the form class.
bool holdsSetting(ValueKind kind)
{
    switch (kind) {
    case ValueKind::Edit:
    case ValueKind::MaskEdit:
    case ValueKind::SpinEdit:
    case ValueKind::CheckBox:
    case ValueKind::RadioButton:
    case ValueKind::List:
    case ValueKind::ExtList:
        return true;
    default:
        return false;
    }
}

QJsonObject fullPanel()
{
    QFile f(QFINDTESTDATA("full_panel.json"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object().value("settings").toObject();
}

} // namespace

class TestSchemaWalk : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pages_data();
    void pages();
};

void TestSchemaWalk::pages_data()
{
    QTest::addColumn<int>("index");
    const QList<const PageSchema *> schemas = pageSchemas();
    QVERIFY(!schemas.isEmpty());
    for (int i = 0; i < schemas.size(); ++i)
        QTest::newRow(qPrintable(QString::number(schemas[i]->pageCode))) << i;
}

void TestSchemaWalk::pages()
{
    QFETCH(int, index);
    const PageSchema &schema = *pageSchemas().at(index);
    QCOMPARE(schema.problems(), QStringList());
    const std::unique_ptr<TPageBase> page(createPage(schema.pageCode));
    QVERIFY(page);

    QHash<QString, ValueKind> controls;
    ControlValue::forEach(page.get(), [&](QWidget *w, ValueKind kind) {
        if (holdsSetting(kind))
            controls.insert(w->objectName(), kind);
    });
    for (auto it = controls.cbegin(); it != controls.cend(); ++it)
        QVERIFY2(schema.row(it.key()), qPrintable(it.key() + " has no schema row"));

    sim::PanelModel factory;
    const QJsonObject full = fullPanel();
    QVERIFY(!full.isEmpty());
    for (const SettingRow &row : schema.rows) {
        const QByteArray id = row.id.toUtf8();
        QVERIFY2(!row.caption.isEmpty(), id);
        if (row.noControl.isEmpty()) {
            QVERIFY2(controls.contains(row.id), id + " has no control");
            QVERIFY2(controls.value(row.id) == row.kind, id + " is another kind of control");
        }
        if (row.command.isEmpty())
            continue;
        QVERIFY2(factory.isKnownSetting(row.command),
                 id + ": the simulator has no +" + row.command.toUtf8());
        QVERIFY2(full.contains(row.command), id + ": no value in full_panel.json");
        QVERIFY2(full.value(row.command).toString() != factory.setting(row.command),
                 id + ": full_panel.json holds the factory value");
    }
}

QTEST_MAIN(TestSchemaWalk)
#include "test_schema_walk.moc"
