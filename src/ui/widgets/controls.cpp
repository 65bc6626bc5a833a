/*
 * Creates labels and push buttons as children of parent, so the parent owns each one. Each is
 * placed at a fixed rectangle and named by its form name, and the caller receives a raw pointer to
 * it.
 */
#include "ui/widgets/controls.h"

#include <QLabel>
#include <QPushButton>

namespace dedidore {

QLabel* makeLabel(QWidget* parent, const char* formName, const QString& caption,
                  const QRect& place) {
    auto* label = new QLabel(caption, parent);
    // The form name becomes the object name, so the control can be found by that name among the
    // parent's children.
    label->setObjectName(QString::fromUtf8(formName));
    label->setGeometry(place);
    // Captions show users' data as it is.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

QPushButton* makeButton(QWidget* parent, const char* formName, const QString& caption,
                        const QRect& place) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromUtf8(formName));
    button->setGeometry(place);
    // An auto-default button in a dialog becomes the default while it has focus, and Enter in a
    // text box would then press it.
    button->setAutoDefault(false);
    return button;
}

} // namespace dedidore
