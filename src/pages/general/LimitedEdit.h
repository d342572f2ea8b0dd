#pragma once

#include <QString>

#include <functional>

class QLineEdit;

// A number field with limits: while the user types, a value above the upper
// limit is replaced at once; when the field is left, and whenever the program
// sets the text, the whole limit applies (blanks count as 0, fixed digits).
// after runs once the text is final for this change.
using Limit = std::function<QString(const QString &)>;
void limitEdit(QLineEdit *edit, Limit limit, std::function<void()> after = {});
// Applies the limit now (for a limit that changed, such as the siren duration).
void applyLimit(QLineEdit *edit);
