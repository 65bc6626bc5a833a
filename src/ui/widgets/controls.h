// Labels and buttons as every window of the program makes them: named by
// their form name, at a fixed place, captions drawn as they are (an "&" is
// drawn, not taken as a mnemonic), buttons that Enter in a text box never
// presses behind the user's back.
#pragma once

#include <QRect>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace dedidore {

QLabel* makeLabel(QWidget* parent, const char* formName, const QString& caption,
                  const QRect& place);
QPushButton* makeButton(QWidget* parent, const char* formName, const QString& caption,
                        const QRect& place);

} // namespace dedidore
