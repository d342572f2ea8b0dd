#include "LimitedEdit.h"

#include "DigitField.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace {

struct Limiter
{
    Limit limit;
    std::function<void()> after;
    bool fixing = false;
};

Limiter *limiterOf(QLineEdit *edit)
{
    return static_cast<Limiter *>(edit->property("velmarLimiter").value<void *>());
}

void fix(QLineEdit *edit, bool typing)
{
    Limiter *l = limiterOf(edit);
    if (!l || l->fixing)
        return;
    const QString text = edit->text();
    const QString limited = l->limit(text);
    // While typing only a value above the limit is taken back: "3" on its
    // way to "30" stays.
    const bool replace =
        typing ? DigitField::value(limited) < DigitField::value(text) : limited != text;
    if (replace) {
        l->fixing = true;
        const int pos = edit->cursorPosition();
        edit->setText(limited);
        edit->setCursorPosition(qMin(pos, int(limited.size())));
        l->fixing = false;
    }
    if (l->after)
        l->after();
}

} // namespace

void limitEdit(QLineEdit *edit, Limit limit, std::function<void()> after)
{
    auto *l = new Limiter{std::move(limit), std::move(after)};
    edit->setProperty("velmarLimiter", QVariant::fromValue<void *>(l));
    QObject::connect(edit, &QObject::destroyed, [l] { delete l; });
    // Only digits are typed; the caller sets the width with setMaxLength.
    const int width = edit->maxLength() <= 10 ? edit->maxLength() : 3;
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(width)), edit));
    // A text the user is typing is "modified"; one the program set is not.
    QObject::connect(edit, &QLineEdit::textChanged, edit,
                     [edit] { fix(edit, edit->isModified()); });
    QObject::connect(edit, &QLineEdit::editingFinished, edit, [edit] { fix(edit, false); });
}

void applyLimit(QLineEdit *edit)
{
    fix(edit, false);
}
