// What the picture shown carries inside: the generation parameters an image
// generator wrote into it, shown as the picture's tooltip and reached through
// its context menu, which also chooses the kinds of picture listed. The
// prompt box keeps the file name's prompt.
#include <QAction>
#include <QDrag>
#include <QMenu>
#include <QMimeData>

#include "pictures/generation_parameters.h"
#include "store/image_listing.h"
#include "store/tag_set_composition.h"
#include "text/files.h"
#include "ui/main/main_window.h"
#include "ui/main/tag_set_editor.h"
#include "ui/picture/picture_box.h"
#include "ui/widgets/clipboard.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/list_box.h"
#include "ui/widgets/qt_text.h"

namespace dedidore {

// A right click emits the position in the picture's own coordinates; it is mapped to the screen so
// that the menu opens under the pointer.
void MainWindow::connectPictureMenu() {
    picture_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(picture_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { showPictureMenu(picture_->mapToGlobal(pos)); });
}

void MainWindow::connectDrags() {
    tagList_->setDragData([this](int row) { return tagDragData(browser_.tags.entry(row)); });
    // A row whose prompt is empty gives null instead of drag data.
    imageList_->setDragData([this](int row) -> QMimeData* {
        const Text prompt = picturePrompt(row);
        return prompt.empty() ? nullptr : promptDragData(prompt);
    });
    // A drag starts only while a picture is drawn and the selected image has a prompt; exec runs
    // until the drop and offers only a copy.
    connect(picture_, &PictureBox::dragWanted, this, [this] {
        const Text prompt = picturePrompt(browser_.images.selected());
        if (picture_->pictureRect().isEmpty() || prompt.empty()) {
            return;
        }
        auto* drag = new QDrag(picture_);
        drag->setMimeData(promptDragData(prompt));
        drag->exec(Qt::CopyAction);
    });
}

// The prompt is looked up in this order. A negative row or an empty name gives an empty text. The
// selected row uses the parameters already read for it. Any other row reads its file and takes the
// embedded prompt from there. When no embedded prompt is found, the prompt comes from the file
// name. For example, a selected PNG without parameters falls through to shownPrompt.
Text MainWindow::picturePrompt(int row) const {
    const Text name = browser_.images.entry(row);
    if (row < 0 || name.empty()) {
        return {};
    }
    if (row == browser_.images.selected()) {
        // The picture shown: its parameters are read already.
        if (shownParameters_ && !shownParameters_->prompt.empty()) {
            return shownParameters_->prompt;
        }
    } else if (const auto parameters = readGenerationParameters(
                   readFile(imagePath(runDirectory_, secondFolder(), name)));
               parameters && !parameters->prompt.empty()) {
        return parameters->prompt;
    }
    return shownPrompt(name);
}

void MainWindow::readShownParameters() {
    // From the bytes already read for the display: no second read of the file.
    auto parameters = readGenerationParameters(picture_->picture());
    // Held in a shared pointer, so that a menu opened earlier keeps its own copy while another
    // picture is shown.
    shownParameters_ =
        parameters ? std::make_shared<const GenerationParameters>(std::move(*parameters)) : nullptr;
    picture_->setToolTip(shownParameters_ ? toQt(describeParameters(*shownParameters_))
                                          : QString());
}

void MainWindow::showPictureMenu(const QPoint& globalPos) {
    // Deleted when it closes, so each right click makes a new menu and none of them stays behind;
    // popup does not wait for a choice.
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("pictureMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const auto parameters = shownParameters_;
    const bool hasRaw = parameters && !parameters->raw.empty();
    const bool hasPrompt = parameters && !parameters->prompt.empty();
    const bool hasNegative = parameters && !parameters->negativePrompt.empty();
    // Each entry is disabled when the text it would use is empty.
    const auto add = [&](const QString& text, bool enabled, auto action) {
        QAction* entry = menu->addAction(text);
        entry->setEnabled(enabled);
        connect(entry, &QAction::triggered, this, action);
    };
    const auto copy = [this, globalPos](const Text& text) {
        setClipboardText(text);
        showCopied(picture_, globalPos);
    };
    add(QStringLiteral("复制生成参数"), hasRaw, [copy, parameters] { copy(parameters->raw); });
    add(QStringLiteral("复制图中提示词"), hasPrompt,
        [copy, parameters] { copy(parameters->prompt); });
    add(QStringLiteral("复制反向提示词"), hasNegative,
        [copy, parameters] { copy(parameters->negativePrompt); });
    menu->addSeparator();
    add(QStringLiteral("用图中提示词替换tag集"), hasPrompt, [this, parameters] {
        // The old tag set goes into the history only when the user confirms; cancelling changes
        // nothing.
        if (dialogs_.messageBox(fromQt(QStringLiteral("是否替换原有tag集？")),
                                MessageStyle::OkCancel) == kAnswerOk) {
            recordInHistory(tagSet());
            setTagSet(parameters->prompt);
        }
    });
    add(QStringLiteral("添加图中提示词到tag集"), hasPrompt,
        [this, parameters] { setTagSet(withPromptAppended(tagSet(), parameters->prompt)); });
    menu->addSeparator();
    QAction* jpegAndWebp = menu->addAction(QStringLiteral("也列出JPEG和WebP图片"));
    jpegAndWebp->setCheckable(true);
    // The check mark starts from the kinds listed now; toggling it stores the choice and lists the
    // pictures again.
    jpegAndWebp->setChecked(browser_.listedPictures == ListedPictures::PngJpegWebp);
    connect(jpegAndWebp, &QAction::toggled, this, &MainWindow::setJpegAndWebpListed);
    menu->popup(globalPos);
}

} // namespace dedidore
