#pragma once

#include <QObject>

class QLineEdit;

// Key filters for edits that take only digits, phone numbers, dial strings
// or hex. Refused printable keys are swallowed; editing and navigation keys
// (arrows, Home/End, Delete, Backspace, Tab, Enter, Ctrl shortcuts) pass.
// Pasted text is not filtered, as before; the page checks values on write.
class TInputController : public QObject
{
    Q_OBJECT
public:
    enum class Filter {
        Digits,     // 0-9
        Phone,      // 0-9, '+'
        DialString, // 0-9, '+', 'W', 'w'
        Hex,        // 0-9, A-F, a-f
    };
    Q_ENUM(Filter)

    // Installs the filter on the edit (replacing one set before); the
    // controller belongs to the edit.
    static TInputController *attach(QLineEdit *edit, Filter filter);

    // Backspace is always allowed.
    static bool accepts(Filter filter, QChar c);

    Filter filter() const { return m_filter; }
    void setFilter(Filter filter) { m_filter = filter; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TInputController(Filter filter, QObject *parent);
    bool acceptsText(const QString &text) const;

    Filter m_filter;
};
