#pragma once

#include <QColor>
#include <QPalette>
#include <QWidget>

// The status colours a page's labels take after an exchange, and the text
// colour the tests read back.
namespace TestColours {
inline const QColor Ok(0, 0, 255);
inline const QColor Fail(255, 0, 0);

inline QColor text(const QWidget *w)
{
    return w->palette().color(QPalette::Active, QPalette::WindowText);
}
} // namespace TestColours
