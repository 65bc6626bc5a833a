#include "ui/main/main_window_places.h"

#include <algorithm>

namespace dedidore {

MainWindowPlaces mainWindowPlaces(QSize client, int remarkHeight) {
    const int dw = std::max(0, client.width() - kFixedClientSize.width());
    const int dh = std::max(0, client.height() - kFixedClientSize.height());
    // What the remark box needs above its 24 pixels comes out of the tag
    // list, which is the only control of that column that can spare it; the
    // list keeps at least a few rows.
    const int tagListHeight = 368 + dh;
    const int remarkGrowth = std::clamp(remarkHeight - kRemarkBoxHeight, 0, tagListHeight / 2);

    MainWindowPlaces p;
    // The top row: the right-hand part follows the right edge.
    p.databaseCaption = {0, 0, 40, 24};
    p.databaseList = {40, 0, 120, 20};
    p.newDatabaseButton = {160, 0, 48, 20};
    p.refreshButton = {208, 0, 48, 20};
    p.tagSetCaption = {256, 0, 80, 20};
    p.emphasisCaption = {336, 0, 40, 20};
    p.emphasisChooser = {383, 0, 50, 20};
    p.pictureCaption = {432, 0, 152, 24};
    p.secondFolderCaption = {616 + dw, 0, 56, 24};
    p.secondFolderLabel = {672 + dw, 0, 208, 24};
    p.changeFolderButton = {872 + dw, 0, 48, 24};
    // Always just outside the client area.
    p.toolsGroup = {920 + dw, 0, 152, 504 + dh};

    // The left column: the lists grow, what is under them moves down.
    p.categoryCaption = {0, 24, 80, 24};
    p.addCategoriesButton = {32, 24, 56, 24};
    p.tagCaption = {88, 24, 56, 24};
    p.addTagsButton = {192, 24, 64, 24};
    p.categoryList = {0, 48, 88, 432 + dh};
    p.tagList = {88, 48, 168, tagListHeight - remarkGrowth};
    p.deleteButton = {88, 416 + dh - remarkGrowth, 168, 24};
    p.remarkCaption = {88, 440 + dh - remarkGrowth, 80, 16};
    p.remarkBox = {88, 456 + dh - remarkGrowth, 168, kRemarkBoxHeight + remarkGrowth};
    p.selectedTagLabel = {0, 480 + dh, 256, 24};
    p.panels = {0, 24, 256, 456 + dh};

    // The tag set.
    p.tagSetBox = {256, 20, 176, 460 + dh};
    p.clearButton = {256, 480 + dh, 88, 24};
    p.copyTagSetButton = {344, 480 + dh, 88, 24};

    // The picture takes the extra width and height; the prompt box under it
    // the extra width.
    p.picture = {432, 24, 328 + dw, 384 + dh};
    p.promptBox = {432, 408 + dh, 408 + dw, 96};

    // The image list and the buttons right of the picture and prompt.
    p.imageList = {760 + dw, 24, 160, 336 + dh};
    p.previousButton = {760 + dw, 360 + dh, 160, 24};
    p.nextButton = {760 + dw, 384 + dh, 160, 24};
    p.replaceButton = {840 + dw, 408 + dh, 80, 32};
    p.copyPromptButton = {840 + dw, 440 + dh, 80, 32};
    p.appendPromptButton = {840 + dw, 472 + dh, 80, 32};
    return p;
}

} // namespace dedidore
