// The tag-set box: double-click composition, copy and clear.
#include <QComboBox>
#include <QPlainTextEdit>

#include "store/tag_set_composition.h"
#include "ui/main/main_window.h"
#include "ui/widgets/clipboard.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/qt_text.h"

namespace dedidore {

void MainWindow::compose() {
    setTagSet(composeTagSet(tagSet(), currentTag(), fromQt(emphasisChooser_->currentText())));
}

void MainWindow::copyTagSet() {
    setClipboardText(tagSet());
}

void MainWindow::clearTagSet() {
    if (dialogs_.messageBox(fromQt(QStringLiteral("你确定要清空吗？")), MessageStyle::OkCancel) ==
        kAnswerOk) {
        setTagSet({});
    }
}

} // namespace dedidore
