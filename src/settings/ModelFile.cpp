/*
 * Writes a SettingsModel's saved rows into one IniFile section and reads them back, one key per
 * row id. Rows without the saved mark are skipped both ways. saveModel writes flags as booleans
 * and every other kind as the model's text. loadModel picks a fallback for a missing key by the
 * row's kind, collects every value first and hands them to the model in a single setAll call
 * marked as coming from the file.
 */
#include "ModelFile.h"

#include "settings/IniFile.h"

#include "model/SettingsModel.h"

namespace {

bool isFlag(ValueKind kind)
{
    return kind == ValueKind::CheckBox || kind == ValueKind::RadioButton;
}

} // namespace

void saveModel(IniFile &ini, const QString &section, const SettingsModel &model)
{
    for (const SettingRow &r : model.schema().rows) {
        if (!r.saved)
            continue;
        const QString value = model.value(r.id);
        // The model keeps a flag as text, so SettingText::isOn turns it into the boolean that
        // setBool stores.
        if (isFlag(r.kind))
            ini.setBool(section, r.id, SettingText::isOn(value));
        else
            ini.setValue(section, r.id, value);
    }
}

void loadModel(const IniFile &ini, const QString &section, SettingsModel &model)
{
    QHash<QString, QString> values;
    for (const SettingRow &r : model.schema().rows) {
        if (!r.saved)
            continue;
        const QString key = r.id;
        switch (r.kind) {
        case ValueKind::Edit:
            values.insert(key, ini.value(section, key));
            break;
        case ValueKind::MaskEdit:
            // Unlike Edit, which passes no fallback, a missing MaskEdit key takes the row's own
            // defaultValue.
            values.insert(key, ini.value(section, key, r.defaultValue));
            break;
        case ValueKind::CheckBox:
        case ValueKind::RadioButton:
            // The fallback is the model's current flag, so a missing key leaves the flag as it
            // was.
            values.insert(key, SettingText::flag(ini.boolValue(
                                   section, key, SettingText::isOn(model.value(key)))));
            break;
        case ValueKind::List:
        case ValueKind::ExtList:
            // A list keeps its index as text; a missing key gives index 0.
            values.insert(key, QString::number(ini.intValue(section, key, 0)));
            break;
        case ValueKind::SpinEdit: {
            // An empty value (or no number) leaves the setting as it is.
            bool ok = false;
            const int n = ini.value(section, key).trimmed().toInt(&ok);
            if (ok)
                values.insert(key, QString::number(n));
            break;
        }
        // Any other kind gets no entry in values and is not loaded.
        default:
            break;
        }
    }
    // The model receives every loaded value at once, with Origin::File telling where they came
    // from.
    model.setAll(values, SettingsModel::Origin::File);
}
